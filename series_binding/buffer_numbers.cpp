/*
 * Turns the elements of a Python buffer into doubles in two steps. The struct format and item size
 * are first reduced to a small description (kind, byte size, swapped or not), where an unsupported
 * format comes out as kind other. That description then steers the reading of an element: its
 * bytes are put in this machine's order and reinterpreted at the right width. The reader does not
 * check the description again, so callers must have refused kind other before.
 */
#include "buffer_numbers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qorv {

namespace {

using kind = buffer_number_format::kind;

// The code gives the kind alone: 'l' can be 8 bytes in one view and 4 in another, so the width is
// left to the view's itemsize.
kind kind_of_code(char code) {
    switch (code) {
    case 'b':
    case 'h':
    case 'i':
    case 'l':
    case 'q':
    case 'n':
        return kind::signed_integer;
    case 'B':
    case 'H':
    case 'I':
    case 'L':
    case 'Q':
    case 'N':
        return kind::unsigned_integer;
    case 'e':
    case 'f':
    case 'd':
    case 'g':
        return kind::floating;
    case '?':
        return kind::boolean;
    default:
        return kind::other;
    }
}

// IEEE 754 binary16, which C++17 has no type for.
double from_half(std::uint16_t bits) {
    const int exponent = (bits >> 10) & 0x1f;
    const int mantissa = bits & 0x3ff;
    double value;
    if (exponent == 0) {
        value = std::ldexp(mantissa, -24);
    } else if (exponent == 0x1f) {
        value = mantissa == 0 ? HUGE_VAL : std::nan("");
    } else {
        // The implicit leading bit is 0x400: 0x3c00 has exponent 15 and mantissa 0, giving 1024 *
        // 2^-10 = 1.0. Exponent 0 has no such bit, so 0x0001 is 2^-24.
        value = std::ldexp(mantissa | 0x400, exponent - 25);
    }
    return (bits & 0x8000) != 0 ? -value : value;
}

template <class T> T read_as(const unsigned char *bytes) {
    T value;
    // A copy, as an element may sit at an address that is not aligned for T.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

buffer_number_format buffer_number_format_of(const Py_buffer &view) {
    const char *format = view.format == nullptr ? "B" : view.format;
    bool big_endian = !PY_LITTLE_ENDIAN;
    bool standard = false;
    if (*format == '@' || *format == '=' || *format == '<' || *format == '>' || *format == '!') {
        standard = *format != '@';
        if (*format == '<' || *format == '>' || *format == '!') {
            big_endian = *format != '<';
        }
        ++format;
    }
    buffer_number_format found;
    // Repeat counts and structs, such as "3d", have more than one character left here and stay
    // kind other with size 0.
    if (format[0] == '\0' || format[1] != '\0' || view.itemsize < 1) {
        return found;
    }
    found.type = kind_of_code(format[0]);
    found.size = static_cast<std::size_t>(view.itemsize);
    found.swapped = big_endian != !PY_LITTLE_ENDIAN;
    const bool sized = found.size == 1 || found.size == 2 || found.size == 4 || found.size == 8;
    // 'g' is accepted in native mode only, so a long double never needs its bytes swapped;
    // buffer_number relies on that.
    const bool valid = (found.type == kind::signed_integer || found.type == kind::unsigned_integer)
                           ? sized
                       : found.type == kind::boolean ? found.size == 1
                       : format[0] == 'g' ? !standard && found.size == sizeof(long double)
                       : found.type == kind::floating ? found.size >= 2 && sized
                                                      : false;
    if (!valid) {
        found.type = kind::other;
    }
    return found;
}

double buffer_number(const unsigned char *at, const buffer_number_format &format) {
    if (format.size == sizeof(long double) && format.size > 8) {
        return static_cast<double>(read_as<long double>(at));
    }
    unsigned char bytes[8];
    for (std::size_t k = 0; k < format.size; ++k) {
        // Swapped bytes are taken from the end: for size 4, bytes[0] comes from at[3].
        bytes[k] = at[format.swapped ? format.size - 1 - k : k];
    }
    // Each branch converts to double itself: `is_signed ? int32_t : uint32_t` would be a
    // uint32_t, reading every negative value as a large positive one.
    const bool is_signed = format.type == kind::signed_integer;
    switch (format.size) {
    case 1:
        return is_signed ? static_cast<double>(read_as<std::int8_t>(bytes))
                         : static_cast<double>(read_as<std::uint8_t>(bytes));
    case 2:
        if (format.type == kind::floating) {
            return from_half(read_as<std::uint16_t>(bytes));
        }
        return is_signed ? static_cast<double>(read_as<std::int16_t>(bytes))
                         : static_cast<double>(read_as<std::uint16_t>(bytes));
    case 4:
        if (format.type == kind::floating) {
            return static_cast<double>(read_as<float>(bytes));
        }
        return is_signed ? static_cast<double>(read_as<std::int32_t>(bytes))
                         : static_cast<double>(read_as<std::uint32_t>(bytes));
    default:
        if (format.type == kind::floating) {
            return read_as<double>(bytes);
        }
        // Integers beyond 2^53 round to the nearest double: 9007199254740993 becomes
        // 9007199254740992.
        return is_signed ? static_cast<double>(read_as<std::int64_t>(bytes))
                         : static_cast<double>(read_as<std::uint64_t>(bytes));
    }
}

} // namespace qorv
