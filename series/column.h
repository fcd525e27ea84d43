// A read-only column of numbers for the points of a series, read in place: float64 or int64
// elements at a stride, or one value for every point (stride 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qorv::series {

class column {
  public:
    enum class element { float64, int64 };

    column() = default;
    column(const void *data, std::ptrdiff_t stride_bytes, element type)
        : data_(static_cast<const unsigned char *>(data)), stride_(stride_bytes), type_(type) {}
    // The same value at every point.
    static column broadcast(const double *value) { return {value, 0, element::float64}; }

    bool present() const { return data_ != nullptr; }
    // Present, with the same value at every point.
    bool constant() const { return present() && stride_ == 0; }

    double operator[](std::size_t i) const {
        const unsigned char *at = data_ + static_cast<std::ptrdiff_t>(i) * stride_;
        // memcpy: a buffer's elements need not be aligned.
        if (type_ == element::int64) {
            std::int64_t value;
            std::memcpy(&value, at, sizeof value);
            return static_cast<double>(value);
        }
        double value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

  private:
    const unsigned char *data_ = nullptr;
    std::ptrdiff_t stride_ = 0;
    element type_ = element::float64;
};

} // namespace qorv::series
