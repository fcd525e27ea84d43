// The column type of every qorv result (qorv.Column): float64, float32 or int8 elements in memory
// of its own, 1-D, or 2-D (instants x sites, row-major) for a grid. The memory is allocated
// without being zeroed, so that the threads computing a column are the first to touch its
// pages, and the page faults are spread over them instead of falling on the calling thread.
// A type of the C API rather than a pybind11 class: a result of one point makes several
// columns, and each costs a fraction of a pybind11 instance.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>

namespace qorv {

enum class column_element { float64, float32, int8 };

// A new Column object and its elements, which the caller fills in before anything else sees
// the object.
struct new_result_column {
    pybind11::object object;
    void *data;
};

// rows elements, or rows x columns when columns are given. Raises MemoryError when the memory
// cannot be had.
new_result_column make_result_column(column_element type, std::size_t rows,
                                     std::optional<std::size_t> columns);

// Creates the type and adds it to the module as `Column`.
void bind_result_column(pybind11::module_ &m);

} // namespace qorv
