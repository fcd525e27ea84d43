// Angles in degrees for the steps of one record: sines, cosines and arcs through libm, the one
// boundary where degrees and radians meet, and the reductions to a range. The steps work in
// degrees and pass sines and cosines along, so that each one is computed once.
#pragma once

#include <cfloat>
#include <cmath>

#include "spa_engine.h"

namespace qorv::libspa {

inline double radians_from_degrees(double angle_deg) { return (pi / 180.0) * angle_deg; }
inline double degrees_from_radians(double angle_rad) { return (180.0 / pi) * angle_rad; }

struct sin_cos {
    double sin;
    double cos;
};

// An angle together with its sine and cosine.
struct angle {
    double deg;
    sin_cos trig;
};

inline sin_cos sin_cos_deg(double angle_deg) {
    const double angle_rad = radians_from_degrees(angle_deg);
    return {std::sin(angle_rad), std::cos(angle_rad)};
}
inline double sin_deg(double angle_deg) { return std::sin(radians_from_degrees(angle_deg)); }
inline double cos_deg(double angle_deg) { return std::cos(radians_from_degrees(angle_deg)); }
inline double tan_deg(double angle_deg) { return std::tan(radians_from_degrees(angle_deg)); }
// The sine or cosine of a real angle, computed from other sines and cosines, can round just
// past +-1 (a sun exactly opposite the zenith, say); it is brought back onto [-1, 1] so that
// the angle comes out as the limit instead of NaN. NaN stays NaN.
inline double unit_interval(double x) { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }
inline double asin_deg(double x) { return degrees_from_radians(std::asin(unit_interval(x))); }
inline double acos_deg(double x) { return degrees_from_radians(std::acos(unit_interval(x))); }
inline double atan2_deg(double y, double x) { return degrees_from_radians(std::atan2(y, x)); }

// Sine and cosine of an angle below 0.057 degrees (1e-3 rad) by their series, exact to the
// last bit there (the first dropped terms are below 1e-21 relative); libm beyond.
inline sin_cos sin_cos_of_small_deg(double angle_deg) {
    const double x = radians_from_degrees(angle_deg);
    if (!(std::fabs(x) < 1e-3)) {
        return {std::sin(x), std::cos(x)};
    }
    const double x2 = x * x;
    return {x - x * x2 * (1.0 / 6.0 - x2 / 120.0), 1.0 - x2 * (0.5 - x2 / 24.0)};
}

// atan2(y, x) in degrees, with sine and cosine taken from y and x themselves (y / r, x / r,
// r = sqrt(x^2 + y^2)) instead of two more libm calls; where x^2 + y^2 would lose precision
// or overflow, from the angle.
inline angle angle_of_components(double y, double x) {
    const double angle_rad = std::atan2(y, x);
    const double r2 = x * x + y * y;
    if (r2 >= DBL_MIN && r2 <= DBL_MAX) {
        const double r = std::sqrt(r2);
        return {degrees_from_radians(angle_rad), {y / r, x / r}};
    }
    return {degrees_from_radians(angle_rad), {std::sin(angle_rad), std::cos(angle_rad)}};
}

// asin(s) in degrees, with its sine s and its cosine sqrt(1 - s^2) (never negative).
inline angle angle_of_sine(double sine) {
    const double s = unit_interval(sine);
    return {asin_deg(s), {s, std::sqrt((1.0 - s) * (1.0 + s))}};
}

// Range limits. All reduce with floor, as x - period * floor(x / period), so results are in
// [0, period) except that a tiny negative input may round to exactly the period.

// [0, period): x - period * floor(x / period), written as period * fraction of periods.
inline double reduce_to_period(double x, double period) {
    const double periods = x / period;
    double limited = period * (periods - std::floor(periods));
    if (limited < 0.0) {
        limited += period;
    }
    return limited;
}

inline double limit_degrees(double angle_deg) { // [0, 360)
    return reduce_to_period(angle_deg, 360.0);
}

inline double limit_degrees180(double angle_deg) { // [0, 180)
    return reduce_to_period(angle_deg, 180.0);
}

inline double limit_degrees180pm(double angle_deg) { // (-180, 180]
    double limited = reduce_to_period(angle_deg, 360.0);
    if (limited > 180.0) {
        limited -= 360.0;
    }
    return limited;
}

inline double limit_zero2one(double fraction) { // [0, 1)
    double limited = fraction - std::floor(fraction);
    if (limited < 0.0) {
        limited += 1.0;
    }
    return limited;
}

} // namespace qorv::libspa
