#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace qorv {

// "<module>.<qualname>" of a class, as messages name it (`_qorv.SPACalculator`).
std::string qualified_name(PyTypeObject *type);

} // namespace qorv
