#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace qorv {

// A text taken from Python: a str (as UTF-8) or a bytes object (byte for byte), nothing else.
// The library's own std::string conversion also takes a bytearray, which here must not pass
// for a text: a bytearray of six bytes belongs to the six-field overload, any other to none.
struct Text {
    std::string value;
};

} // namespace qorv

namespace pybind11::detail {

template <> struct type_caster<qorv::Text> {
    PYBIND11_TYPE_CASTER(qorv::Text, const_name("str"));

    bool load(handle src, bool convert) {
        if (!PyUnicode_Check(src.ptr()) && !PyBytes_Check(src.ptr())) {
            return false;
        }
        make_caster<std::string> text;
        if (!text.load(src, convert)) {
            return false;
        }
        value.value = cast_op<std::string &&>(std::move(text));
        return true;
    }
};

} // namespace pybind11::detail
