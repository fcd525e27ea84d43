#pragma once

#include "local_datetime.h"

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>

namespace qorv {

// The six-field form of the local date-time: any sequence of exactly six items (a list, a
// tuple, bytes or a bytearray of six bytes), each an unsigned 32-bit int.
struct SixFields {
    LocalDateTime fields;
};

} // namespace qorv

namespace pybind11::detail {

template <> struct type_caster<qorv::SixFields> {
    PYBIND11_TYPE_CASTER(qorv::SixFields, const_name("List[int[6]]"));

    // The length is asked once and exactly six items are read by index, each held by its own
    // reference while it converts: a sequence whose length changes between calls can neither
    // write past the six fields nor leave some unset. Any failure means no match.
    bool load(handle src, bool convert) {
        if (PySequence_Check(src.ptr()) == 0) {
            return false;
        }
        const Py_ssize_t size = PySequence_Size(src.ptr());
        if (size != static_cast<Py_ssize_t>(value.fields.size())) {
            PyErr_Clear();
            return false;
        }
        qorv::LocalDateTime fields{};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto item = reinterpret_steal<object>(
                PySequence_GetItem(src.ptr(), static_cast<Py_ssize_t>(i)));
            make_caster<std::uint32_t> field;
            if (!item) {
                PyErr_Clear();
                return false;
            }
            if (!field.load(item, convert)) {
                return false;
            }
            fields[i] = cast_op<std::uint32_t>(field);
        }
        value.fields = fields;
        return true;
    }
};

} // namespace pybind11::detail
