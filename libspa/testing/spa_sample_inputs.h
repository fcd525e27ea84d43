// A fixed, varied set of valid spa_data inputs for the benchmarks and for the tests that
// compare two evaluations of the same records. Reproducible: a fixed-seed splitmix64 stream,
// so every build and every run sees the same records.
#pragma once

#include <cstdint>
#include <vector>

#include "spa.h"

namespace qorv::libspa::testing {

class sample_stream {
  public:
    explicit sample_stream(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high).
    double uniform(double low, double high) {
        return low + (high - low) * static_cast<double>(next() >> 11) * 0x1p-53;
    }
    // Uniform in [low, high].
    int integer(int low, int high) {
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }

  private:
    std::uint64_t state_;
};

// count records over the whole valid range of dates (-2000 .. 6000) and places, with the given
// selector; two thirds of them between 1900 and 2100.
inline std::vector<spa_data> sample_inputs(int function, int count = 1024) {
    sample_stream random(20031017);
    std::vector<spa_data> inputs(static_cast<std::size_t>(count));
    for (spa_data &spa : inputs) {
        spa = spa_data{};
        spa.year =
            random.integer(0, 2) == 0 ? random.integer(-2000, 6000) : random.integer(1900, 2100);
        spa.month = random.integer(1, 12);
        spa.day = random.integer(1, 28);
        spa.hour = random.integer(0, 23);
        spa.minute = random.integer(0, 59);
        spa.second = random.uniform(0.0, 60.0);
        spa.timezone = random.integer(-12, 12);
        spa.delta_ut1 = random.uniform(-0.9, 0.9);
        spa.delta_t = random.uniform(-100.0, 8000.0);
        spa.longitude = random.uniform(-180.0, 180.0);
        spa.latitude = random.uniform(-89.5, 89.5);
        spa.elevation = random.uniform(-400.0, 5000.0);
        spa.pressure = random.uniform(500.0, 1050.0);
        spa.temperature = random.uniform(-40.0, 45.0);
        spa.slope = random.uniform(0.0, 90.0);
        spa.azm_rotation = random.uniform(-180.0, 180.0);
        spa.atmos_refract = 0.5667;
        spa.function = function;
    }
    return inputs;
}

} // namespace qorv::libspa::testing
