// The observer's steps (eqs. 32-47) of spa_calculate for `lanes` points at once, one point per
// vector lane: hour angle, parallax, topocentric declination, elevation, refraction, azimuth
// and incidence, with every function from vector_math.h. Lane by lane the same operations in
// the same order whatever the width, so spa_calculate (one lane), spa_calculate_series and the
// grid (observer_block.cpp, a block of lanes) give a point the same bits.
//
// What depends on the instant alone (instant_terms) and on the site alone (site_terms) is
// computed once for each, and the point's steps combine them: the hour angle's sine and
// cosine from those of the Greenwich hour angle and of the longitude, sines and cosines from
// the components of each atan2, tangents as quotients of the components.
//
// Where a lane takes another way than the usual one (a parallax angle that is not small, a
// vector whose norm would lose precision), both ways are computed and the lane picks its own:
// the other lanes' results stay what they would be alone.
#pragma once

#include "spa_engine.h"
#include "vector_math.h"

namespace qorv::libspa::observer_steps {

using namespace vector_math;

template <int lanes> struct trig { real_t<lanes> sin, cos; };

template <int lanes> QORV_INLINE real_t<lanes> radians(const real_t<lanes> &deg) {
    return (pi / 180.0) * deg;
}
template <int lanes> QORV_INLINE real_t<lanes> degrees(const real_t<lanes> &rad) {
    return (180.0 / pi) * rad;
}

template <int lanes> QORV_INLINE trig<lanes> sin_cos_deg(const real_t<lanes> &angle_deg) {
    trig<lanes> t;
    sine_cosine<lanes>(radians<lanes>(angle_deg), t.sin, t.cos);
    return t;
}

// [0, 360), as x - 360 floor(x / 360)
template <int lanes> QORV_INLINE real_t<lanes> limit_degrees(const real_t<lanes> &angle_deg) {
    const real_t<lanes> periods = angle_deg / 360.0;
    const real_t<lanes> limited = 360.0 * (periods - floor_of<lanes>(periods));
    return select<lanes>(limited < 0.0, limited + 360.0, limited);
}

template <int lanes> QORV_INLINE real_t<lanes> unit_interval(const real_t<lanes> &x) {
    using V = real_t<lanes>;
    return select<lanes>(x > 1.0, V{} + 1.0, select<lanes>(x < -1.0, V{} - 1.0, x));
}

// a - b and a + b from the sines and cosines of a and b.
template <int lanes>
QORV_INLINE trig<lanes> difference(const trig<lanes> &a, const trig<lanes> &b) {
    return {a.sin * b.cos - a.cos * b.sin, a.cos * b.cos + a.sin * b.sin};
}
template <int lanes> QORV_INLINE trig<lanes> sum(const trig<lanes> &a, const trig<lanes> &b) {
    return {a.sin * b.cos + a.cos * b.sin, a.cos * b.cos - a.sin * b.sin};
}

// The sine and cosine of atan2(y, x): y / r and x / r (r = sqrt(x^2 + y^2)), or from the
// angle where x^2 + y^2 would lose precision or overflow.
template <int lanes>
QORV_INLINE trig<lanes> trig_of_components(const real_t<lanes> &y, const real_t<lanes> &x) {
    using V = real_t<lanes>;
    const V r2 = x * x + y * y;
    const V inverse_r = 1.0 / square_root<lanes>(r2);
    trig<lanes> t{y * inverse_r, x * inverse_r};
    // Unsafe where r2 is not in [DBL_MIN, DBL_MAX]: where its sign and exponent bits, e, are
    // not in [1, 2046] (zero, subnormal, infinite, NaN or negative), that is where e - 1 or
    // 2046 - e is negative. On the bits, without a comparison: GCC 12 takes the conjunction of
    // two AVX-512 masks one lane at a time.
    using B = typename vec<lanes>::bits;
    const B e = bit_cast<B>(r2) >> 52;
    const mask_t<lanes> unsafe = bit_cast<mask_t<lanes>>(B{} - (((e - 1u) | (2046u - e)) >> 63));
    if (any_of<lanes>(unsafe)) {
        trig<lanes> of_angle;
        sine_cosine<lanes>(arc_tangent2<lanes>(y, x), of_angle.sin, of_angle.cos);
        t.sin = select<lanes>(unsafe, of_angle.sin, t.sin);
        t.cos = select<lanes>(unsafe, of_angle.cos, t.cos);
    }
    return t;
}

// atan2(y, x) in degrees where the angle is at most 1e-3 rad (y / x small, x > 0), by
// atan(t) = t - t^3/3 + t^5/5 to the last bit (the next term is below 2e-22); elsewhere by
// arc_tangent2.
template <int lanes>
QORV_INLINE real_t<lanes> small_angle_of_components(const real_t<lanes> &y,
                                                    const real_t<lanes> &x) {
    using V = real_t<lanes>;
    // x > 0 too, since |y| < 1e-3 x fails for any other x
    const mask_t<lanes> small = absolute<lanes>(y) < 1e-3 * x;
    const V t = y / x;
    const V t2 = t * t;
    V angle_rad = t - t * t2 * (1.0 / 3.0 - t2 / 5.0);
    if (any_of<lanes>(~small)) {
        angle_rad = select<lanes>(small, angle_rad, arc_tangent2<lanes>(y, x));
    }
    return degrees<lanes>(angle_rad);
}

// What the points of an instant share: its Greenwich hour angle nu - alpha (eq. 32 without
// the longitude) by the angle-difference formulas, and the parallax xi (eq. 33) and its sine,
// by its series below 1e-3 rad (xi is about 4e-5 rad).
template <int lanes> struct instant {
    real_t<lanes> nu, alpha;
    trig<lanes> greenwich_hour_angle, delta;
    real_t<lanes> xi, sin_xi;
};

template <int lanes>
QORV_INLINE instant<lanes> instant_terms(const real_t<lanes> &nu, const real_t<lanes> &r_au,
                                         const real_t<lanes> &alpha, const trig<lanes> &alpha_trig,
                                         const trig<lanes> &delta_trig) {
    using V = real_t<lanes>;
    const V xi = 8.794 / (3600.0 * r_au);
    const V x = radians<lanes>(xi);
    const V x2 = x * x;
    V sin_xi = x - x * x2 * (1.0 / 6.0 - x2 / 120.0);
    const mask_t<lanes> large = ~(absolute<lanes>(x) < 1e-3);
    if (any_of<lanes>(large)) {
        V sin_x;
        V cos_x;
        sine_cosine<lanes>(x, sin_x, cos_x);
        sin_xi = select<lanes>(large, sin_x, sin_xi);
    }
    return {nu,         alpha, difference<lanes>(sin_cos_deg<lanes>(nu), alpha_trig),
            delta_trig, xi,    sin_xi};
}

// The latitude's sine and cosine, and the observer's geocentric position in earth
// equatorial radii (eqs. 34-36): x = rho cos(phi'), y = rho sin(phi'), from sin u and cos u,
// which are (0.99664719 sin(latitude), cos(latitude)) over their norm (|u| <= 90 degrees, so
// cos u >= 0). Elevation in metres.
template <int lanes> struct site_position {
    trig<lanes> latitude;
    real_t<lanes> x, y;
};

template <int lanes>
QORV_INLINE site_position<lanes> site_position_of(const real_t<lanes> &latitude_deg,
                                                  const real_t<lanes> &elevation_m) {
    using V = real_t<lanes>;
    const trig<lanes> latitude = sin_cos_deg<lanes>(latitude_deg);
    const V flattened_sin = 0.99664719 * latitude.sin;
    const V norm = square_root<lanes>(latitude.cos * latitude.cos + flattened_sin * flattened_sin);
    const trig<lanes> u{flattened_sin / norm, latitude.cos / norm};
    const V height = elevation_m / 6378140.0;
    return {latitude, u.cos + height * latitude.cos, 0.99664719 * u.sin + height * latitude.sin};
}

// What the points of a site share besides its latitude's sine and cosine and its geocentric
// position: the longitude's sine and cosine, the refraction's factor of pressure and
// temperature (eq. 42), the slope's sine and cosine.
template <int lanes> struct site {
    real_t<lanes> longitude, atmos_refract, refraction_factor, azm_rotation;
    trig<lanes> longitude_trig, latitude, slope;
    real_t<lanes> x, y;
};

template <int lanes>
QORV_INLINE site<lanes>
site_terms(const real_t<lanes> &longitude, const real_t<lanes> &pressure,
           const real_t<lanes> &temperature, const real_t<lanes> &atmos_refract,
           const trig<lanes> &latitude, const real_t<lanes> &x, const real_t<lanes> &y,
           const real_t<lanes> &slope, const real_t<lanes> &azm_rotation, bool incidence) {
    using V = real_t<lanes>;
    return {longitude,
            atmos_refract,
            (pressure / 1010.0) * (283.0 / (273.0 + temperature)) * 1.02,
            azm_rotation,
            sin_cos_deg<lanes>(longitude),
            latitude,
            incidence ? sin_cos_deg<lanes>(slope) : trig<lanes>{V{}, V{} + 1.0},
            x,
            y};
}

// The fields of spa_data the steps give, as observer_results asks for them.
template <int lanes> struct results {
    using V = real_t<lanes>;
    V h, del_alpha, delta_prime, alpha_prime, h_prime;
    V e0, del_e, e, zenith, azimuth_astro, azimuth, incidence;
};

template <int lanes>
QORV_INLINE results<lanes> observe(const instant<lanes> &sun, const site<lanes> &at,
                                   observer_results want) {
    using V = real_t<lanes>;
    results<lanes> out;
    const trig<lanes> h = sum<lanes>(sun.greenwich_hour_angle, at.longitude_trig);

    // (eq. 37) the parallax in right ascension, and (eq. 38) the topocentric declination
    const V x_sin_xi = at.x * sun.sin_xi;
    const V parallax_y = -x_sin_xi * h.sin;
    const V parallax_x = sun.delta.cos - x_sin_xi * h.cos;
    const trig<lanes> del_alpha = trig_of_components<lanes>(parallax_y, parallax_x);
    const V declination_y = (sun.delta.sin - at.y * sun.sin_xi) * del_alpha.cos;
    const trig<lanes> delta_prime = trig_of_components<lanes>(declination_y, parallax_x);
    // H' = H - delta alpha by the angle-difference formulas
    const trig<lanes> h_prime = difference<lanes>(h, del_alpha);
    if (want.angles) {
        out.h = limit_degrees<lanes>(sun.nu + at.longitude - sun.alpha); // (eq. 32)
        out.del_alpha = small_angle_of_components<lanes>(parallax_y, parallax_x);
        out.delta_prime = degrees<lanes>(arc_tangent2<lanes>(declination_y, parallax_x));
        out.alpha_prime = sun.alpha + out.del_alpha; // (eq. 39)
        out.h_prime = out.h - out.del_alpha;         // (eq. 40)
    }

    // (eq. 41) e0
    out.e0 = degrees<lanes>(arc_sine<lanes>(unit_interval<lanes>(
        at.latitude.sin * delta_prime.sin + at.latitude.cos * delta_prime.cos * h_prime.cos)));
    // (eq. 42) Delta e, zero once the sun is below the horizon by more than its radius plus
    // the refraction at the horizon
    const mask_t<lanes> refracted = ~(out.e0 < -(sun_radius + at.atmos_refract));
    out.del_e = V{};
    if (any_of<lanes>(refracted)) {
        const trig<lanes> t = sin_cos_deg<lanes>(out.e0 + 10.3 / (out.e0 + 5.11));
        out.del_e = select<lanes>(refracted, (at.refraction_factor * t.cos) / (60.0 * t.sin), V{});
    }
    out.e = out.e0 + out.del_e; // (eq. 43)
    out.zenith = 90.0 - out.e;  // (eq. 44)
    // (eq. 45) Gamma, westward from south, in [0, 360): atan2 gives (-180, 180]
    const V tan_delta_prime = declination_y / parallax_x;
    const V gamma = degrees<lanes>(arc_tangent2<lanes>(
        h_prime.sin, h_prime.cos * at.latitude.sin - tan_delta_prime * at.latitude.cos));
    out.azimuth_astro = select<lanes>(gamma < 0.0, gamma + 360.0, gamma);
    // (eq. 46) Phi, eastward from north, in [0, 360); x - 360 is exact there
    const V phi = out.azimuth_astro + 180.0;
    out.azimuth = select<lanes>(phi >= 360.0, phi - 360.0, phi);

    // (eq. 47) I; slope from horizontal, azm_rotation from south (west positive)
    out.incidence = V{};
    if (want.incidence) {
        const trig<lanes> zenith = sin_cos_deg<lanes>(out.zenith);
        const V facing = cosine<lanes>(radians<lanes>(out.azimuth_astro - at.azm_rotation));
        out.incidence = degrees<lanes>(arc_cosine<lanes>(
            unit_interval<lanes>(zenith.cos * at.slope.cos + at.slope.sin * zenith.sin * facing)));
    }
    return out;
}

} // namespace qorv::libspa::observer_steps
