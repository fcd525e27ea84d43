/*
 * Makes a zero-filled array.array by repeating a one-element array, and hands out the address of
 * its memory for the caller to fill.
 */
#include "series_output_column.h"

#include <string>

namespace py = pybind11;

namespace qorv {

py::object new_output_column(char typecode, std::size_t count, void *&data) {
    // One zero element repeated: array.array's own allocation, without a Python object per
    // element.
    const py::object array_type = py::module_::import("array").attr("array");
    const py::object one_zero = array_type(std::string(1, typecode), py::make_tuple(0));
    py::object column = py::reinterpret_steal<py::object>(
        PySequence_Repeat(one_zero.ptr(), static_cast<Py_ssize_t>(count)));
    if (!column) {
        throw py::error_already_set();
    }
    Py_buffer view;
    if (PyObject_GetBuffer(column.ptr(), &view, PyBUF_WRITABLE) != 0) {
        throw py::error_already_set();
    }
    data = view.buf;
    // An array.array cannot be resized while a buffer is exported, so the view is not kept; the
    // address stays good until the array is resized or freed.
    PyBuffer_Release(&view);
    return column;
}

} // namespace qorv
