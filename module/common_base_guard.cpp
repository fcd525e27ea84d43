/*
 * Replaces the tp_new slot of pybind11's common base with a wrapper that forwards to the saved
 * original when the type has a registered class behind it, and otherwise raises TypeError.
 */
#include "common_base_guard.h"

#include <pybind11/pybind11.h>

namespace qorv {

namespace py = pybind11;

namespace {

newfunc library_new = nullptr;

PyTypeObject *common_base() {
    return reinterpret_cast<PyTypeObject *>(py::detail::get_internals().instance_base);
}

PyObject *guarded_new(PyTypeObject *type, PyObject *args, PyObject *kwargs) {
    try {
        if (!py::detail::all_type_info(type).empty()) {
            return library_new(type, args, kwargs);
        }
    } catch (py::error_already_set &error) {
        // Python's C code calls this slot, so the exception goes back as a pending Python error.
        error.restore();
        return nullptr;
    }
    if (args != nullptr && PyTuple_GET_SIZE(args) == 1 &&
        PyObject_TypeCheck(PyTuple_GET_ITEM(args, 0), common_base())) {
        PyErr_Format(PyExc_TypeError, "cannot pickle '%.200s' object",
                     Py_TYPE(PyTuple_GET_ITEM(args, 0))->tp_name);
    } else {
        PyErr_Format(PyExc_TypeError, "cannot create '%.200s' instances", type->tp_name);
    }
    return nullptr;
}

} // namespace

void guard_common_base() {
    PyTypeObject *base = common_base();
    // A second pass would save guarded_new as library_new, which would then call itself without
    // end.
    if (base->tp_new != guarded_new) {
        library_new = base->tp_new;
        base->tp_new = guarded_new;
    }
}

} // namespace qorv
