#include "series_output_columns.h"

namespace py = pybind11;

namespace qorv {

namespace {

// array(typecode, [0]), made once (at the module's import, see prepare_output_columns): the
// one zero element that every column repeats. Never released, so that no reference is
// dropped after the interpreter has gone.
const py::object &one_zero(const char *typecode) {
    static const auto &array_type = *new py::object(py::module_::import("array").attr("array"));
    static const auto &float64 = *new py::object(array_type("d", py::make_tuple(0)));
    static const auto &int8 = *new py::object(array_type("b", py::make_tuple(0)));
    return *typecode == 'd' ? float64 : int8;
}

} // namespace

void prepare_output_columns() { one_zero("d"); }

output_columns::output_columns(std::size_t count)
    : count_(count), float64_zero_(one_zero("d")), int8_zero_(one_zero("b")) {}

void *output_columns::add(const py::object &one_zero) {
    // One zero element repeated: array.array's own allocation, without a Python object per
    // element.
    const py::object column = py::reinterpret_steal<py::object>(
        PySequence_Repeat(one_zero.ptr(), static_cast<Py_ssize_t>(count_)));
    if (!column) {
        throw py::error_already_set();
    }
    Py_buffer view;
    if (PyObject_GetBuffer(column.ptr(), &view, PyBUF_WRITABLE) != 0) {
        throw py::error_already_set();
    }
    void *data = view.buf;
    PyBuffer_Release(&view);
    columns_.append(column);
    return data;
}

} // namespace qorv
