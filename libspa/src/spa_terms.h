// The two coefficient tables of the algorithm, as generated into spa_terms.cpp by
// tools/gen_terms.py. Internal to libspa (and its tests and benchmarks).
#pragma once

namespace qorv::libspa::terms {

// The thirteen earth periodic series, in summation order.
enum series : int { L0, L1, L2, L3, L4, L5, B0, B1, R0, R1, R2, R3, R4, series_count };

// Series s holds the terms [series_first[s], series_first[s + 1]) of earth_a/b/c.
inline constexpr int series_first[series_count + 1] = {0,   64,  98,  118, 125, 128, 129,
                                                       134, 136, 176, 186, 192, 194, 195};
inline constexpr int earth_term_count = series_first[series_count];

// Term i contributes earth_a[i] * cos(earth_b[i] + earth_c[i] * tau), tau in Julian
// ephemeris millennia: A in 1e-8 rad (L, B) or 1e-8 AU (R), B in rad, C in rad/millennium.
extern const double earth_a[earth_term_count];
extern const double earth_b[earth_term_count];
extern const double earth_c[earth_term_count];

inline constexpr int nutation_term_count = 63;

// Row i: argument = sum over j of nutation_multiples[i][j] * X_j (degrees); contributes
// (a + b T) sin(argument) to the nutation in longitude and (c + d T) cos(argument) to the
// nutation in obliquity, {a, b, c, d} = nutation_coefficients[i], in 0.0001 arc-seconds,
// T in Julian ephemeris centuries.
extern const signed char nutation_multiples[nutation_term_count][5];
extern const double nutation_coefficients[nutation_term_count][4];

} // namespace qorv::libspa::terms
