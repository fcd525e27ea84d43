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
// The arrays run on to a multiple of 8 with zero terms (A = B = C = 0), 64-byte aligned.
inline constexpr int earth_term_storage = 200;

// Term i contributes earth_a[i] * cos(earth_b[i] + earth_c[i] * tau), tau in Julian
// ephemeris millennia: A in 1e-8 rad (L, B) or 1e-8 AU (R), B in rad, C in rad/millennium.
extern const double earth_a[earth_term_storage];
extern const double earth_b[earth_term_storage];
extern const double earth_c[earth_term_storage];

inline constexpr int nutation_term_count = 63;
inline constexpr int nutation_term_storage = 64; // zero terms after the last, 64-byte aligned

// Term i: argument = sum over j of Yj[i] * X_j (degrees); contributes (a[i] + b[i] T)
// sin(argument) to the nutation in longitude and (c[i] + d[i] T) cos(argument) to the
// nutation in obliquity, in 0.0001 arc-seconds, T in Julian ephemeris centuries.
extern const double nutation_y0[nutation_term_storage];
extern const double nutation_y1[nutation_term_storage];
extern const double nutation_y2[nutation_term_storage];
extern const double nutation_y3[nutation_term_storage];
extern const double nutation_y4[nutation_term_storage];
extern const double nutation_a[nutation_term_storage];
extern const double nutation_b[nutation_term_storage];
extern const double nutation_c[nutation_term_storage];
extern const double nutation_d[nutation_term_storage];

} // namespace qorv::libspa::terms
