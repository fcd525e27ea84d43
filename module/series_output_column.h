// Output columns of the series functions: array.array objects that the core fills in place.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>

namespace qorv {

// A new array.array of `count` elements of `typecode` ('d' or 'b'), zero-filled, and a
// pointer to its first element, valid while nothing but the caller holds the array.
pybind11::object new_output_column(char typecode, std::size_t count, void *&data);

} // namespace qorv
