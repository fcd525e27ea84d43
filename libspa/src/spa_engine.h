// libspa internals shared by spa.cpp, the term-sum kernels, the tests and the benchmarks.
// Not part of the public interface (that is spa.h).
#pragma once

#include "spa.h"
#include "spa_terms.h"

namespace qorv::libspa {

// pi, for every conversion between degrees and radians in the library and its tests.
inline constexpr double pi = 3.1415926535897932384626433832795028841971;

// The two large sums of the algorithm at one instant.
struct periodic_sums {
    // Raw sums of the thirteen earth periodic series, indexed by terms::series:
    // earth[s] = sum of A cos(B + C jme) over the terms of series s (1e-8 rad or 1e-8 AU).
    double earth[terms::series_count];
    double del_psi_deg;     // nutation in longitude
    double del_epsilon_deg; // nutation in obliquity
};

// An evaluation of both sums: from jme (Julian ephemeris millennia), jce (centuries) and the
// five nutation arguments X0..X4 in degrees. Exchangeable, so that tests and benchmarks can run
// the whole calculation with another evaluation.
using periodic_sums_kernel = void (*)(double jme, double jce, const double x_deg[5],
                                      periodic_sums *sums);

// The evaluation spa_calculate uses: many terms at a time, by polynomial (fast_sums.cpp).
void library_periodic_sums(double jme, double jce, const double x_deg[5], periodic_sums *sums);

// The textbook evaluation (textbook_sums.cpp): every earth periodic term with its own libm
// cosine, every nutation term with its own sine and cosine, summed in table order.
void textbook_periodic_sums(double jme, double jce, const double x_deg[5], periodic_sums *sums);

// The published procedure with the textbook sums: NREL's own figures (bit for bit on its
// reference tables, but for a few intermediates one ulp off).
int calculate_textbook(spa_data *spa);

// The vector widths of library_periodic_sums (one is picked for the processor at the first
// call); each gives the same bits.
enum class vector_width { sse2, avx2, avx512 };
bool vector_width_available(vector_width width);
void library_periodic_sums_with(vector_width width, double jme, double jce, const double x_deg[5],
                                periodic_sums *sums);

// Julian day (UT) of a local clock time (report eq. 4), before any input check: the
// calendar rule of the report, truncating integer parts toward zero, Gregorian correction
// for JD > 2299160. Valid for years from -4712; spa_calculate only calls it with checked input.
double julian_day(int year, int month, int day, int hour, int minute, double second,
                  double delta_ut1, double timezone);

} // namespace qorv::libspa
