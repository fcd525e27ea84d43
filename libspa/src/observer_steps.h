// The observer's steps (eqs. 32-47) of spa_calculate for `lanes` points at once, one point per
// vector lane: hour angle, parallax, topocentric declination, elevation, refraction, azimuth
// and incidence, with the sines and cosines taken from identities as in spa.cpp's
// shortcut_operations and every other function from vector_math.h. Lane by lane the same
// operations in the same order whatever the width, so spa_calculate (one lane),
// spa_calculate_series and the grid (observer_block.cpp, a block of lanes) give a point the
// same bits.
//
// Where a lane takes another way than the usual one (a parallax angle that is not small, a
// vector whose norm would lose precision), both ways are computed and the lane picks its own:
// the other lanes' results stay what they would be alone.
#pragma once

#include <cfloat>

#include "spa_engine.h"
#include "vector_math.h"

namespace qorv::libspa::observer_steps {

using namespace vector_math;

template <int lanes> struct inputs {
    using V = real_t<lanes>;
    // the instant's
    V nu, r, alpha, sin_alpha, cos_alpha, sin_delta, cos_delta;
    // the site's
    V longitude, pressure, temperature, atmos_refract, sin_latitude, cos_latitude, x, y;
    V slope, azm_rotation; // read only for the incidence
};

// spa_data's fields of the same names.
template <int lanes> struct results {
    using V = real_t<lanes>;
    V h, xi, del_alpha, delta_prime, alpha_prime, h_prime;
    V e0, del_e, e, zenith, azimuth_astro, azimuth, incidence;
};

template <int lanes> QORV_INLINE real_t<lanes> radians(const real_t<lanes> &deg) {
    return (pi / 180.0) * deg;
}
template <int lanes> QORV_INLINE real_t<lanes> degrees(const real_t<lanes> &rad) {
    return (180.0 / pi) * rad;
}

// spa.cpp's limit_degrees: [0, 360)
template <int lanes> QORV_INLINE real_t<lanes> limit_degrees(const real_t<lanes> &angle_deg) {
    const real_t<lanes> periods = angle_deg / 360.0;
    const real_t<lanes> limited = 360.0 * (periods - floor_of<lanes>(periods));
    return select<lanes>(limited < 0.0, limited + 360.0, limited);
}

template <int lanes> QORV_INLINE real_t<lanes> unit_interval(const real_t<lanes> &x) {
    using V = real_t<lanes>;
    return select<lanes>(x > 1.0, V{} + 1.0, select<lanes>(x < -1.0, V{} - 1.0, x));
}

template <int lanes> struct trig { real_t<lanes> sin, cos; };

template <int lanes> QORV_INLINE trig<lanes> sin_cos_deg(const real_t<lanes> &angle_deg) {
    trig<lanes> t;
    sine_cosine<lanes>(radians<lanes>(angle_deg), t.sin, t.cos);
    return t;
}

// An angle in degrees and its sine and cosine.
template <int lanes> struct angle {
    real_t<lanes> deg;
    trig<lanes> t;
};

// atan2(y, x) in degrees, its sine and cosine y / r and x / r (r = sqrt(x^2 + y^2)), or from
// the angle where x^2 + y^2 would lose precision or overflow.
template <int lanes>
QORV_INLINE angle<lanes> angle_of_components(const real_t<lanes> &y, const real_t<lanes> &x) {
    using V = real_t<lanes>;
    const V angle_rad = arc_tangent2<lanes>(y, x);
    const V r2 = x * x + y * y;
    const V r = square_root<lanes>(r2);
    angle<lanes> a{degrees<lanes>(angle_rad), {y / r, x / r}};
    const mask_t<lanes> unsafe = ~((r2 >= DBL_MIN) & (r2 <= DBL_MAX));
    if (any_of<lanes>(unsafe)) {
        V sin_a;
        V cos_a;
        sine_cosine<lanes>(angle_rad, sin_a, cos_a);
        a.t.sin = select<lanes>(unsafe, sin_a, a.t.sin);
        a.t.cos = select<lanes>(unsafe, cos_a, a.t.cos);
    }
    return a;
}

// As angle_of_components, where the angle is at most 1e-3 rad (y / x small, x > 0):
// atan(t) = t - t^3/3 + t^5/5 to the last bit (the next term is below 2e-22).
template <int lanes>
QORV_INLINE angle<lanes> small_angle_of_components(const real_t<lanes> &y,
                                                   const real_t<lanes> &x) {
    using V = real_t<lanes>;
    const mask_t<lanes> small = (x > 0.0) & (absolute<lanes>(y) < 1e-3 * x);
    const V t = y / x;
    const V t2 = t * t;
    const V r = square_root<lanes>(x * x + y * y);
    angle<lanes> a{degrees<lanes>(t - t * t2 * (1.0 / 3.0 - t2 / 5.0)), {y / r, x / r}};
    if (any_of<lanes>(~small)) {
        const angle<lanes> other = angle_of_components<lanes>(y, x);
        a.deg = select<lanes>(small, a.deg, other.deg);
        a.t.sin = select<lanes>(small, a.t.sin, other.t.sin);
        a.t.cos = select<lanes>(small, a.t.cos, other.t.cos);
    }
    return a;
}

// The sine of xi (about 0.0024 degrees) by its series below 1e-3 rad, exact there.
template <int lanes> QORV_INLINE real_t<lanes> sine_of_small_deg(const real_t<lanes> &angle_deg) {
    using V = real_t<lanes>;
    const V x = radians<lanes>(angle_deg);
    const V x2 = x * x;
    V sine = x - x * x2 * (1.0 / 6.0 - x2 / 120.0);
    const mask_t<lanes> large = ~(absolute<lanes>(x) < 1e-3);
    if (any_of<lanes>(large)) {
        V sin_x;
        V cos_x;
        sine_cosine<lanes>(x, sin_x, cos_x);
        sine = select<lanes>(large, sin_x, sine);
    }
    return sine;
}

constexpr double sun_radius = 0.26667; // degrees

template <int lanes> QORV_INLINE results<lanes> observe(const inputs<lanes> &in, bool incidence) {
    using V = real_t<lanes>;
    results<lanes> out;
    out.del_e = V{};
    out.incidence = V{};
    out.h = limit_degrees<lanes>(in.nu + in.longitude - in.alpha); // (eq. 32)
    // sin and cos of H = (nu + longitude) - alpha by the angle-difference formulas
    const trig<lanes> a = sin_cos_deg<lanes>(in.nu + in.longitude);
    const trig<lanes> h{a.sin * in.cos_alpha - a.cos * in.sin_alpha,
                        a.cos * in.cos_alpha + a.sin * in.sin_alpha};
    out.xi = 8.794 / (3600.0 * in.r); // (eq. 33)
    const V sin_xi = sine_of_small_deg<lanes>(out.xi);

    // (eq. 37) the parallax in right ascension, and (eq. 38) the topocentric declination
    const V parallax_y = -in.x * sin_xi * h.sin;
    const V parallax_x = in.cos_delta - in.x * sin_xi * h.cos;
    const angle<lanes> del_alpha = small_angle_of_components<lanes>(parallax_y, parallax_x);
    const angle<lanes> delta_prime =
        angle_of_components<lanes>((in.sin_delta - in.y * sin_xi) * del_alpha.t.cos, parallax_x);
    out.del_alpha = del_alpha.deg;
    out.delta_prime = delta_prime.deg;
    out.alpha_prime = in.alpha + out.del_alpha; // (eq. 39)
    out.h_prime = out.h - out.del_alpha;        // (eq. 40)
    // H' = H - delta alpha by the angle-difference formulas
    const trig<lanes> h_prime{h.sin * del_alpha.t.cos - h.cos * del_alpha.t.sin,
                              h.cos * del_alpha.t.cos + h.sin * del_alpha.t.sin};

    // (eq. 41) e0
    out.e0 = degrees<lanes>(arc_sine<lanes>(unit_interval<lanes>(
        in.sin_latitude * delta_prime.t.sin + in.cos_latitude * delta_prime.t.cos * h_prime.cos)));
    // (eq. 42) Delta e, zero once the sun is below the horizon by more than its radius plus
    // the refraction at the horizon
    const mask_t<lanes> refracted = ~(out.e0 < -(sun_radius + in.atmos_refract));
    if (any_of<lanes>(refracted)) {
        const trig<lanes> t = sin_cos_deg<lanes>(out.e0 + 10.3 / (out.e0 + 5.11));
        const V del_e = (in.pressure / 1010.0) * (283.0 / (273.0 + in.temperature)) * 1.02 /
                        (60.0 * (t.sin / t.cos));
        out.del_e = select<lanes>(refracted, del_e, V{});
    }
    out.e = out.e0 + out.del_e; // (eq. 43)
    out.zenith = 90.0 - out.e;  // (eq. 44)
    // (eq. 45) Gamma, westward from south, and (eq. 46) Phi, eastward from north
    const V tan_delta_prime = delta_prime.t.sin / delta_prime.t.cos;
    out.azimuth_astro = limit_degrees<lanes>(degrees<lanes>(arc_tangent2<lanes>(
        h_prime.sin, h_prime.cos * in.sin_latitude - tan_delta_prime * in.cos_latitude)));
    out.azimuth = limit_degrees<lanes>(out.azimuth_astro + 180.0);

    // (eq. 47) I; slope from horizontal, azm_rotation from south (west positive)
    if (incidence) {
        const trig<lanes> zenith = sin_cos_deg<lanes>(out.zenith);
        const trig<lanes> slope = sin_cos_deg<lanes>(in.slope);
        const trig<lanes> facing = sin_cos_deg<lanes>(out.azimuth_astro - in.azm_rotation);
        out.incidence = degrees<lanes>(arc_cosine<lanes>(
            unit_interval<lanes>(zenith.cos * slope.cos + slope.sin * zenith.sin * facing.cos)));
    }
    return out;
}

} // namespace qorv::libspa::observer_steps
