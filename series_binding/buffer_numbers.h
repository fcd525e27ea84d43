// What a buffer's elements are as numbers, from its struct format: integers of 1 to 8 bytes,
// floats of 2, 4 or 8 bytes (and this machine's long double), in either byte order, or
// booleans. The series read float64 and int64 in this machine's order in place and convert
// the others.
#pragma once

#include <Python.h>

#include <cstddef>

namespace qorv {

struct buffer_number_format {
    enum class kind { signed_integer, unsigned_integer, floating, boolean, other };
    kind type = kind::other;
    std::size_t size = 0;
    bool swapped = false; // the other byte order than this machine's

    bool is_number() const { return type != kind::boolean && type != kind::other; }
    bool is_native(kind wanted) const { return type == wanted && size == 8 && !swapped; }
};

buffer_number_format buffer_number_format_of(const Py_buffer &view);

// The elements of a view of 0 or 1 dimensions, and the bytes between them (the exporter may
// leave the shape or the strides out: numpy's scalars do).
inline std::size_t buffer_length(const Py_buffer &view) {
    if (view.ndim == 0) {
        return 1;
    }
    return static_cast<std::size_t>(view.shape != nullptr ? view.shape[0]
                                                          : view.len / view.itemsize);
}
inline std::ptrdiff_t buffer_stride(const Py_buffer &view) {
    if (view.ndim == 0) {
        return 0;
    }
    return view.strides != nullptr ? view.strides[0] : view.itemsize;
}

// The element at `at` as a double; `format` is a number's.
double buffer_number(const unsigned char *at, const buffer_number_format &format);

} // namespace qorv
