#include "buffer_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qorv::buffer_number;
using qorv::buffer_number_format;
using qorv::buffer_number_format_of;

struct number_case {
    std::string format;               // the struct format, with its byte-order prefix if any
    std::vector<unsigned char> bytes; // one element, in the order the format says
    double value;
};

std::ostream &operator<<(std::ostream &out, const number_case &c) {
    return out << "'" << c.format << "' " << c.value;
}

class BufferNumbers : public testing::TestWithParam<number_case> {};

// Each element is read as the number it holds: integers with their sign at every width, in
// either byte order ('!' being big-endian), and binary16 floats, their subnormals included.
TEST_P(BufferNumbers, ReadsTheValueOfTheElement) {
    const number_case &c = GetParam();
    Py_buffer view{};
    view.format = const_cast<char *>(c.format.c_str());
    view.itemsize = static_cast<Py_ssize_t>(c.bytes.size());
    const buffer_number_format format = buffer_number_format_of(view);
    ASSERT_TRUE(format.is_number());
    const double got = buffer_number(c.bytes.data(), format);
    EXPECT_EQ(got, c.value);
    EXPECT_EQ(std::signbit(got), std::signbit(c.value));
}

// This machine's order of a big-endian element.
std::vector<unsigned char> native(std::vector<unsigned char> big_endian) {
    if (PY_LITTLE_ENDIAN) {
        return {big_endian.rbegin(), big_endian.rend()};
    }
    return big_endian;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BufferNumbers,
    testing::Values(
        number_case{"b", {0x80}, -128.0}, number_case{"b", {0xff}, -1.0},
        number_case{"B", {0xff}, 255.0}, number_case{"<h", {0x00, 0x80}, -32768.0},
        number_case{">h", {0xff, 0xfe}, -2.0}, number_case{"!H", {0xff, 0xfe}, 65534.0},
        number_case{"<i", {0x00, 0x00, 0x00, 0x80}, -2147483648.0},
        number_case{">i", {0xff, 0xff, 0xfe, 0x52}, -430.0},
        number_case{"!i", {0xff, 0xff, 0xff, 0xff}, -1.0},
        number_case{"=i", native({0xff, 0xff, 0xff, 0x97}), -105.0},
        number_case{"i", native({0x7f, 0xff, 0xff, 0xff}), 2147483647.0},
        number_case{"<I", {0xff, 0xff, 0xff, 0xff}, 4294967295.0},
        number_case{"!I", {0x80, 0x00, 0x00, 0x00}, 2147483648.0},
        number_case{
            "<q", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, -9223372036854775808.0},
        number_case{"!q", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe}, -2.0},
        number_case{
            ">Q", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 18446744073709551615.0},
        // binary16: the smallest and largest subnormals, the smallest normal, the largest
        number_case{"<e", {0x01, 0x00}, 0x1p-24}, number_case{"!e", {0x83, 0xff}, -0x3ffp-24},
        number_case{">e", {0x04, 0x00}, 0x1p-14}, number_case{"<e", {0xff, 0x7b}, 65504.0},
        number_case{"!e", {0x80, 0x00}, -0.0}, number_case{"!f", {0xc0, 0x20, 0x00, 0x00}, -2.5},
        number_case{"!d", {0x40, 0x59, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 100.0}));

} // namespace
