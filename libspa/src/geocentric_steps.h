// The steps of spa_calculate between the sums and the observer's (eqs. 11-31) and the equation
// of time (eq. A1) for `lanes` instants at once, one instant per vector lane: L, B, R, Theta,
// beta, the obliquity, the aberration, lambda, the sidereal time, alpha and delta, with every
// function from vector_math.h. Lane by lane the same operations in the same order whatever
// the width, so spa_calculate (one lane), spa_calculate_instant and spa_calculate_series (a
// block of lanes, observer_block.cpp) give an instant the same bits.
//
// The formulas without a sine or a branch are templates of the value type, so that the
// published operations (spa.cpp, on doubles) take them from here too.
#pragma once

#include "observer_steps.h"
#include "spa_engine.h"
#include "vector_math.h"

namespace qorv::libspa::geocentric_steps {

using namespace vector_math;
using observer_steps::trig;

// (eq. 11): (S0 + S1 tau + S2 tau^2 + ...) / 1e8, summed term by term as written. The powers
// by repeated multiplication: tau^0 and tau^1 are exact and the higher terms are small, so
// this gives the same figures as std::pow without its cost.
template <class V> QORV_INLINE V series_polynomial(const V sums[], int count, const V &jme) {
    V value = sums[0];
    V power = V{} + 1.0;
    for (int i = 1; i < count; ++i) {
        power *= jme;
        value += sums[i] * power;
    }
    return value / 1.0e8;
}

// (eq. 24) epsilon0, arc-seconds; u in units of 10000 Julian years
template <class V> QORV_INLINE V mean_obliquity_arcsec(const V &jme) {
    const V u = jme / 10.0;
    return 84381.448 +
           u * (-4680.93 +
                u * (-1.55 +
                     u * (1999.25 +
                          u * (-51.38 +
                               u * (-249.67 +
                                    u * (-39.05 +
                                         u * (7.12 + u * (27.87 + u * (5.79 + u * 2.45)))))))));
}

// (eq. 26) r in astronomical units
template <class V> QORV_INLINE V aberration_correction(const V &r_au) {
    return -20.4898 / (3600.0 * r_au);
}

// (eq. 28) nu0 before its limit to [0, 360); from the UT Julian day and century
template <class V> QORV_INLINE V unlimited_mean_sidereal_time(const V &jd, const V &jc) {
    return 280.46061837 + 360.98564736629 * (jd - 2451545.0) +
           jc * jc * (0.000387933 - jc / 38710000.0);
}

// (eq. A2) M before its limit to [0, 360)
template <class V> QORV_INLINE V unlimited_sun_mean_longitude(const V &jme) {
    return 280.4664567 +
           jme * (360007.6982779 +
                  jme * (0.03032028 + jme * (1.0 / 49931.0 +
                                             jme * (-1.0 / 15300.0 + jme * (-1.0 / 2000000.0)))));
}

// (eq. A1) E in minutes of time, wrapped once by a day towards +/-20 minutes; cos_epsilon is
// the cosine of the true obliquity.
template <int lanes>
QORV_INLINE real_t<lanes> equation_of_time(const real_t<lanes> &jme, const real_t<lanes> &alpha,
                                           const real_t<lanes> &del_psi,
                                           const real_t<lanes> &cos_epsilon) {
    const real_t<lanes> m =
        observer_steps::limit_degrees<lanes>(unlimited_sun_mean_longitude(jme));
    const real_t<lanes> minutes = 4.0 * (m - 0.0057183 - alpha + del_psi * cos_epsilon);
    return select<lanes>(minutes < -20.0, minutes + 1440.0,
                         select<lanes>(minutes > 20.0, minutes - 1440.0, minutes));
}

// What the sums give at each lane's instant, as periodic_sums holds it.
template <int lanes> struct sums {
    real_t<lanes> earth[terms::series_count];
    real_t<lanes> del_psi, del_epsilon;
};

// spa_data's fields from l to delta, with the sines and cosines the observer's steps and the
// equation of time take along.
template <int lanes> struct sun {
    real_t<lanes> l, b, r, theta, beta;
    real_t<lanes> del_psi, del_epsilon, epsilon0, epsilon;
    real_t<lanes> del_tau, lamda, nu0, nu, alpha, delta;
    trig<lanes> epsilon_trig, alpha_trig, delta_trig;
};

// The sine and cosine of the small angle beta (|beta| stays below 1e-3 degrees) by their
// series, exact to the last bit below 1e-3 rad (the first dropped terms are below 1e-21
// relative); from sine_cosine beyond.
template <int lanes> QORV_INLINE trig<lanes> small_angle_trig(const real_t<lanes> &angle_deg) {
    using V = real_t<lanes>;
    const V x = observer_steps::radians<lanes>(angle_deg);
    const V x2 = x * x;
    trig<lanes> t{x - x * x2 * (1.0 / 6.0 - x2 / 120.0), 1.0 - x2 * (0.5 - x2 / 24.0)};
    const mask_t<lanes> large = ~(absolute<lanes>(x) < 1e-3);
    if (any_of<lanes>(large)) {
        trig<lanes> of_angle;
        sine_cosine<lanes>(x, of_angle.sin, of_angle.cos);
        t.sin = select<lanes>(large, of_angle.sin, t.sin);
        t.cos = select<lanes>(large, of_angle.cos, t.cos);
    }
    return t;
}

// (eqs. 11-31) from the sums and the instant's Julian day, century and ephemeris millennium.
template <int lanes>
QORV_INLINE sun<lanes> sun_of(const sums<lanes> &s, const real_t<lanes> &jd,
                              const real_t<lanes> &jc, const real_t<lanes> &jme) {
    using V = real_t<lanes>;
    using observer_steps::degrees;
    using observer_steps::limit_degrees;
    using observer_steps::sin_cos_deg;
    sun<lanes> out;
    // (eqs. 9-14) L in [0, 360), B not limited, R in astronomical units; Theta in [0, 360)
    out.l = limit_degrees<lanes>(degrees<lanes>(series_polynomial(&s.earth[terms::L0], 6, jme)));
    out.b = degrees<lanes>(series_polynomial(&s.earth[terms::B0], 2, jme));
    out.r = series_polynomial(&s.earth[terms::R0], 5, jme);
    const V theta = out.l + 180.0;
    out.theta = select<lanes>(theta >= 360.0, theta - 360.0, theta);
    out.beta = -out.b;
    out.del_psi = s.del_psi;
    out.del_epsilon = s.del_epsilon;

    // (eqs. 24-29) the true obliquity, the aberration, lambda and the sidereal time
    out.epsilon0 = mean_obliquity_arcsec(jme);
    out.epsilon = out.epsilon0 / 3600.0 + out.del_epsilon;
    out.epsilon_trig = sin_cos_deg<lanes>(out.epsilon);
    out.del_tau = aberration_correction(out.r);
    out.lamda = out.theta + out.del_psi + out.del_tau;
    out.nu0 = limit_degrees<lanes>(unlimited_mean_sidereal_time(jd, jc));
    out.nu = out.nu0 + out.del_psi * out.epsilon_trig.cos;

    // (eq. 30) alpha = atan2(y, x) in [0, 360), its sine and cosine from the components
    const trig<lanes> lamda = sin_cos_deg<lanes>(out.lamda);
    const trig<lanes> beta = small_angle_trig<lanes>(out.beta);
    const V tan_beta = beta.sin / beta.cos;
    const trig<lanes> &epsilon = out.epsilon_trig;
    const V y = lamda.sin * epsilon.cos - tan_beta * epsilon.sin;
    out.alpha = limit_degrees<lanes>(degrees<lanes>(arc_tangent2<lanes>(y, lamda.cos)));
    out.alpha_trig = observer_steps::trig_of_components<lanes>(y, lamda.cos);
    // (eq. 31) delta from its sine; its cosine sqrt(1 - s^2) is never negative
    const V sin_delta = observer_steps::unit_interval<lanes>(beta.sin * epsilon.cos +
                                                             beta.cos * epsilon.sin * lamda.sin);
    out.delta = degrees<lanes>(arc_sine<lanes>(sin_delta));
    out.delta_trig = {sin_delta, square_root<lanes>((1.0 - sin_delta) * (1.0 + sin_delta))};
    return out;
}

// Lanes [i, i + lanes) of the columns.
template <int lanes, int n>
QORV_INLINE void store_sun(geocentric_columns<n> &c, int i, const sun<lanes> &s) {
    store(&c.l[i], s.l);
    store(&c.b[i], s.b);
    store(&c.r[i], s.r);
    store(&c.theta[i], s.theta);
    store(&c.beta[i], s.beta);
    store(&c.del_psi[i], s.del_psi);
    store(&c.del_epsilon[i], s.del_epsilon);
    store(&c.epsilon0[i], s.epsilon0);
    store(&c.epsilon[i], s.epsilon);
    store(&c.del_tau[i], s.del_tau);
    store(&c.lamda[i], s.lamda);
    store(&c.nu0[i], s.nu0);
    store(&c.nu[i], s.nu);
    store(&c.alpha[i], s.alpha);
    store(&c.delta[i], s.delta);
    store(&c.sin_epsilon[i], s.epsilon_trig.sin);
    store(&c.cos_epsilon[i], s.epsilon_trig.cos);
    store(&c.sin_alpha[i], s.alpha_trig.sin);
    store(&c.cos_alpha[i], s.alpha_trig.cos);
    store(&c.sin_delta[i], s.delta_trig.sin);
    store(&c.cos_delta[i], s.delta_trig.cos);
}

} // namespace qorv::libspa::geocentric_steps
