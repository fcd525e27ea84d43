// libspa internals shared by spa.cpp, the term-sum kernels, the tests and the benchmarks.
// Not part of the public interface (that is spa.h).
#pragma once

#include "spa.h"
#include "spa_terms.h"

namespace qorv::libspa {

// The two large sums of the algorithm, as exchangeable kernels, so that tests and benchmarks
// can run the whole calculation with another evaluation of them.
struct sum_kernels {
    // Raw sums of the thirteen earth periodic series at tau = jme, indexed by terms::series:
    // sums[s] = sum of A cos(B + C tau) over the terms of series s (1e-8 rad or 1e-8 AU).
    void (*earth_periodic_sums)(double jme, double sums[terms::series_count]);
    // Nutation in longitude and obliquity in degrees, from the five fundamental arguments
    // X0..X4 in degrees and jce in Julian ephemeris centuries.
    void (*nutation)(const double x_deg[5], double jce, double *del_psi_deg,
                     double *del_epsilon_deg);
};

// The kernels spa_calculate uses.
extern const sum_kernels library_kernels;

// spa_calculate with the given kernels.
int calculate_with(spa_data *spa, const sum_kernels &kernels);

// Julian day (UT) of a local clock time (report eq. 4), before any input check: the
// calendar rule of the report, truncating integer parts toward zero, Gregorian correction
// for JD > 2299160. Valid for years from -4712; spa_calculate only calls it with checked input.
double julian_day(int year, int month, int day, int hour, int minute, double second,
                  double delta_ut1, double timezone);

} // namespace qorv::libspa
