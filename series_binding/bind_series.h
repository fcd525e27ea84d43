#pragma once

#include <pybind11/pybind11.h>

namespace qorv {

// Registers the series functions of qorv._series.
void bind_series(pybind11::module_ &m);

} // namespace qorv
