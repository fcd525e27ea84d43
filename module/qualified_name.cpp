/*
 * Builds a class's dotted name from its __module__ and __qualname__ through Python's str.format.
 */
#include "qualified_name.h"

namespace qorv {

std::string qualified_name(PyTypeObject *type) {
    const pybind11::handle cls{reinterpret_cast<PyObject *>(type)};
    return pybind11::str("{}.{}")
        .format(cls.attr("__module__"), cls.attr("__qualname__"))
        .cast<std::string>();
}

} // namespace qorv
