#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// Reads typed values from a fuzzer's bytes; reads past the end give zero bytes. Each value
// starts with a mode byte, so that the fuzzer can reach raw bit patterns (NaN, infinities,
// subnormals), the bounds of a range and the numbers just outside them, and values spread
// over the range.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    template <class T> T raw() {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
        if (n > 0) {
            std::memcpy(bytes, data_, n);
        }
        data_ += n;
        size_ -= n;
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    double number(double lo, double hi) {
        const auto mode = raw<std::uint8_t>();
        const auto bits = raw<std::uint64_t>();
        switch (mode % 8) {
        case 0: {
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        case 1:
            return lo;
        case 2:
            return hi;
        case 3:
            return 0.0;
        case 4:
            return std::nextafter(lo, -std::numeric_limits<double>::infinity());
        case 5:
            return std::nextafter(hi, std::numeric_limits<double>::infinity());
        default:
            return lo + (hi - lo) * (static_cast<double>(bits >> 11) * 0x1p-53);
        }
    }

    int integer(int lo, int hi) {
        const auto mode = raw<std::uint8_t>();
        const auto bits = raw<std::uint32_t>();
        switch (mode % 4) {
        case 0:
            return static_cast<int>(bits);
        case 1:
            return lo;
        case 2:
            return hi;
        default:
            return lo + static_cast<int>(bits % static_cast<std::uint32_t>(hi - lo + 1));
        }
    }

    bool flag() { return (raw<std::uint8_t>() & 1U) != 0; }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
};

// A broken invariant is a finding: say which, and abort so the fuzzer keeps the input.
inline void require(bool holds, const char *invariant, const std::string &detail = {}) {
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s %s\n", invariant, detail.c_str());
        std::abort();
    }
}
