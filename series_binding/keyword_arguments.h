// The arguments of a native function that takes keywords only, read by interned name.
// pybind11's own reading of a keyword makes two new strings and, at the first, a copy of the
// call's dict: for fourteen keywords that cost a call of one point as much as its own work.
#pragma once

#include "python_api.h"

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <string>
#include <tuple>

namespace qorv {

template <std::size_t N> class keyword_arguments {
  public:
    // The function's name and its keywords in order, interned once; made with the
    // interpreter lock held (when the module is), and never released: the interpreter keeps
    // its interned strings to its end anyway.
    keyword_arguments(const char *function, const std::array<const char *, N> &names)
        : function_(function), names_(names) {
        for (std::size_t k = 0; k < N; ++k) {
            interned_[k] = PyUnicode_InternFromString(names[k]);
            if (interned_[k] == nullptr) {
                throw pybind11::error_already_set();
            }
        }
    }

    // The docstring's first line, as pybind11 writes it: "name(*, a: handle, ...) -> tuple".
    std::string signature(const char *returns) const {
        std::string line = std::string(function_) + "(*";
        for (const char *name : names_) {
            line += std::string(", ") + name + ": handle";
        }
        return line + ") -> " + returns;
    }

    // function(value of each keyword, in order). A positional argument, a missing keyword or
    // an unknown one is refused in Python's own words.
    template <class Function>
    auto call(const Function &function, const pybind11::args &args,
              const pybind11::kwargs &kwargs) const {
        return std::apply(function, read(args, kwargs));
    }

  private:
    // Own references: the dict may be the caller's own (f(**d)), which an argument's
    // conversion could empty while the function runs.
    std::array<pybind11::object, N> read(const pybind11::args &args,
                                         const pybind11::kwargs &kwargs) const {
        if (!args.empty()) {
            raise(PyExc_TypeError, std::string(function_) +
                                       "() takes 0 positional arguments but " +
                                       std::to_string(args.size()) +
                                       (args.size() == 1 ? " was" : " were") + " given");
        }
        std::array<pybind11::object, N> values;
        for (std::size_t k = 0; k < N; ++k) {
            PyObject *value = PyDict_GetItemWithError(kwargs.ptr(), interned_[k]);
            if (value == nullptr) {
                if (PyErr_Occurred() != nullptr) {
                    throw pybind11::error_already_set();
                }
                raise(PyExc_TypeError, std::string(function_) +
                                           "() missing required keyword-only argument: '" +
                                           names_[k] + "'");
            }
            values[k] = pybind11::reinterpret_borrow<pybind11::object>(value);
        }
        if (PyDict_GET_SIZE(kwargs.ptr()) != static_cast<Py_ssize_t>(N)) {
            refuse_unknown(kwargs);
        }
        return values;
    }

    [[noreturn]] void refuse_unknown(const pybind11::kwargs &kwargs) const {
        for (const auto &item : kwargs) {
            bool known = false;
            for (PyObject *name : interned_) {
                known = known || PyObject_RichCompareBool(item.first.ptr(), name, Py_EQ) == 1;
            }
            if (!known) {
                raise(PyExc_TypeError, std::string(function_) +
                                           "() got an unexpected keyword argument " +
                                           pybind11::repr(item.first).cast<std::string>());
            }
        }
        raise(PyExc_TypeError, std::string(function_) + "() got unexpected keyword arguments");
    }

    const char *function_;
    std::array<const char *, N> names_;
    std::array<PyObject *, N> interned_{};
};

} // namespace qorv
