// Angles in degrees for the steps of one record: sines, cosines and arcs through libm, the one
// boundary where degrees and radians meet, and the reductions to a range. The steps work in
// degrees and pass sines and cosines along, so that each one is computed once.
#pragma once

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
