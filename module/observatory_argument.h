#pragma once

#include "observatory.h"

#include <pybind11/pybind11.h>

#include <string>

namespace qorv {

// The dict form of the observatory: a dict (or dict subclass) from str or bytes to anything
// that converts to float. Every entry must convert, whether or not its key is a field.
struct ObservatoryArgument {
    ObservatoryMap fields;
};

} // namespace qorv

namespace pybind11::detail {

template <> struct type_caster<qorv::ObservatoryArgument> {
    PYBIND11_TYPE_CASTER(qorv::ObservatoryArgument, const_name("Dict[str, float]"));

    // Converting a value runs Python code (__float__, __index__) that may change or empty
    // the dict, so the entries are first taken into a list of our own, which holds a
    // reference to every key and value until the conversion is done.
    bool load(handle src, bool convert) {
        if (PyDict_Check(src.ptr()) == 0) {
            return false;
        }
        const auto entries = reinterpret_steal<object>(PyDict_Items(src.ptr()));
        if (!entries) {
            PyErr_Clear();
            return false;
        }
        qorv::ObservatoryMap fields;
        for (const handle entry : entries) {
            make_caster<std::string> key;
            make_caster<double> number;
            if (!key.load(PyTuple_GET_ITEM(entry.ptr(), 0), convert) ||
                !number.load(PyTuple_GET_ITEM(entry.ptr(), 1), convert)) {
                return false;
            }
            // Of two keys with the same text, the one met first wins.
            fields.emplace(cast_op<std::string &&>(std::move(key)), cast_op<double>(number));
        }
        value.fields = std::move(fields);
        return true;
    }
};

} // namespace pybind11::detail
