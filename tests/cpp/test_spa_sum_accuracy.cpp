// Each periodic sum of library_periodic_sums against the same sum in long double with libm's
// long double cosine and sine, at instants over the library's whole range of years
// (-2000..6000): the polynomials of each group of terms (spa_term_polynomials.h) keep every
// sum within the bound stated here, which is the generator's budget for the sum plus the
// rounding of the double evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "spa_engine.h"
#include "spa_sample_inputs.h"

namespace {

using namespace qorv::libspa;

// The sums in long double.
struct exact_sums {
    long double earth[terms::series_count];
    long double del_psi_deg;
    long double del_epsilon_deg;
};

exact_sums long_double_sums(const sum_arguments &at) {
    exact_sums sums{};
    const long double jme = at.jme;
    for (int s = 0; s < terms::series_count; ++s) {
        for (int i = terms::series_first[s]; i < terms::series_first[s + 1]; ++i) {
            sums.earth[s] +=
                terms::earth_a[i] * std::cos(static_cast<long double>(terms::earth_b[i]) +
                                             static_cast<long double>(terms::earth_c[i]) * jme);
        }
    }
    const double *const y[5] = {terms::nutation_y0, terms::nutation_y1, terms::nutation_y2,
                                terms::nutation_y3, terms::nutation_y4};
    const long double jce = at.jce;
    const long double degree = 3.14159265358979323846264338327950288L / 180;
    for (int i = 0; i < terms::nutation_term_count; ++i) {
        long double argument = 0;
        for (int j = 0; j < 5; ++j) {
            argument += static_cast<long double>(at.x_deg[j]) * y[j][i];
        }
        sums.del_psi_deg += (terms::nutation_a[i] + terms::nutation_b[i] * jce) *
                            std::sin(degree * argument) / 36000000;
        sums.del_epsilon_deg += (terms::nutation_c[i] + terms::nutation_d[i] * jce) *
                                std::cos(degree * argument) / 36000000;
    }
    return sums;
}

// The bound of each sum's error, in the sum's unit (1e-8 rad or 1e-8 AU for the earth series,
// degrees for the nutation): the budget of its quantity spent on the terms of its series at
// their largest (the rest of the budget goes to other series) plus the rounding of the double
// sum. L1's terms are up to 6.3e11, so its own rounding (about 2e-4 a term) dominates.
struct sum_bound {
    const char *name;
    int series; // -1, -2: the nutation in longitude, in obliquity
    double bound;
};

const sum_bound bounds[] = {
    {"L0", terms::L0, 2e-5},  {"L1", terms::L1, 5e-3},  {"L2", terms::L2, 2e-7},
    {"L3", terms::L3, 1e-8},  {"L4", terms::L4, 3e-10}, {"L5", terms::L5, 1e-12},
    {"B0", terms::B0, 1e-6},  {"B1", terms::B1, 5e-8},  {"R0", terms::R0, 2e-5},
    {"R1", terms::R1, 2e-6},  {"R2", terms::R2, 1e-7},  {"R3", terms::R3, 5e-9},
    {"R4", terms::R4, 1e-10}, {"del_psi", -1, 2e-12},   {"del_epsilon", -2, 1e-12},
};

TEST(PeriodicSums, EverySumWithinItsBoundOverTheWholeRangeOfYears) {
    double largest[std::size(bounds)] = {};
    double largest_year[std::size(bounds)] = {};
    int compared = 0;
    // every 4 years and 37 days from -2000 to 6000, at varied hours
    for (int step = 0; step < 2000; ++step) {
        spa_data spa{};
        spa.year = -2000 + 4 * step;
        spa.month = 1 + (step * 5) % 12;
        spa.day = 1 + (step * 7) % 28;
        spa.hour = (step * 11) % 24;
        spa.minute = (step * 13) % 60;
        spa.delta_t = 67;
        const sum_arguments at = record_sum_arguments(spa);
        periodic_sums sums;
        library_periodic_sums(at.jme, at.jce, at.x_deg, &sums);
        const exact_sums exact = long_double_sums(at);
        for (std::size_t k = 0; k < std::size(bounds); ++k) {
            const int s = bounds[k].series;
            const long double value = s >= 0    ? sums.earth[s]
                                      : s == -1 ? sums.del_psi_deg
                                                : sums.del_epsilon_deg;
            const long double reference = s >= 0    ? exact.earth[s]
                                          : s == -1 ? exact.del_psi_deg
                                                    : exact.del_epsilon_deg;
            const double error = static_cast<double>(std::fabs(value - reference));
            if (error > largest[k]) {
                largest[k] = error;
                largest_year[k] = spa.year;
            }
        }
        ++compared;
    }
    for (std::size_t k = 0; k < std::size(bounds); ++k) {
        std::printf("%-12s within %.3g (bound %.3g), largest in %g\n", bounds[k].name, largest[k],
                    bounds[k].bound, largest_year[k]);
        EXPECT_LE(largest[k], bounds[k].bound) << bounds[k].name;
    }
    EXPECT_EQ(compared, 2000);
}

} // namespace
