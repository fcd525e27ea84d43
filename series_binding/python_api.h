// The Python C API helpers that the readers of qorv._series's arguments share.
#pragma once

#include <pybind11/pybind11.h>

#include <datetime.h>

#include <cstddef>
#include <string>

namespace qorv {

// Sets an exception of `type` with the message, for pybind11 to raise.
[[noreturn]] inline void raise(PyObject *type, const std::string &message) {
    PyErr_SetString(type, message.c_str());
    throw pybind11::error_already_set();
}

// Raises the pending exception again as one of its own type whose message begins with
// `what`, so that an error of a conversion names the argument and index it came from.
[[noreturn]] inline void raise_named(const std::string &what) {
    PyObject *type = nullptr;
    PyObject *value = nullptr;
    PyObject *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string message = what;
    PyObject *text = value == nullptr ? nullptr : PyObject_Str(value);
    const char *utf8 = text == nullptr ? nullptr : PyUnicode_AsUTF8(text);
    if (utf8 != nullptr) {
        message += std::string(": ") + utf8;
    }
    PyErr_Clear();
    Py_XDECREF(text);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_SetString(type, message.c_str());
    Py_DECREF(type);
    throw pybind11::error_already_set();
}

// A loop over many elements in C (floats, datetimes, zoneinfo's offsets) runs no bytecode,
// so it looks at pending signals itself every so many elements: Ctrl-C stops it too.
inline void check_signals_at(std::size_t i) {
    if (i % 4096 == 4095 && PyErr_CheckSignals() != 0) {
        throw pybind11::error_already_set();
    }
}

namespace {

// Makes datetime's C API ready. datetime.h gives each file its own PyDateTimeAPI, so each
// file that reads datetimes has its own copy of this function too, which readies that one.
inline void import_datetime() {
    if (PyDateTimeAPI == nullptr) {
        PyDateTime_IMPORT;
        if (PyDateTimeAPI == nullptr) {
            throw pybind11::error_already_set();
        }
    }
}

} // namespace

} // namespace qorv
