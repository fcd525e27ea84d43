// An output column of a series: float64 elements, or float32 ones (each the double rounded
// to the nearest float), or none (not asked for).
#pragma once

#include <cstddef>

namespace qorv::series {

class output_column {
  public:
    output_column() = default;
    output_column(double *doubles) : doubles_(doubles) {} // NOLINT: a column of doubles
    output_column(float *floats) : floats_(floats) {}     // NOLINT: a column of floats

    bool present() const { return doubles_ != nullptr || floats_ != nullptr; }
    // The elements when they are doubles, else null.
    double *doubles() const { return doubles_; }
    float *floats() const { return floats_; }

    void set(std::size_t i, double value) const {
        if (doubles_ != nullptr) {
            doubles_[i] = value;
        } else if (floats_ != nullptr) {
            floats_[i] = static_cast<float>(value); // to nearest, ties to even
        }
    }

    // Elements [i, i + count) from doubles.
    void set(std::size_t i, const double *values, std::size_t count) const {
        for (std::size_t k = 0; k < count; ++k) {
            set(i + k, values[k]);
        }
    }

  private:
    double *doubles_ = nullptr;
    float *floats_ = nullptr;
};

} // namespace qorv::series
