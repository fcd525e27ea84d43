// The Solar Position Algorithm (Reda & Andreas, NREL/TP-560-34302, rev. 2008): its steps from
// the instant to the observer, and spa_calculate. Equation numbers in the comments are the
// report's. The input checks are input_checks.cpp's, the sunrise, transit and sunset
// rise_transit_set.cpp's, and spa_calculate in halves (an instant's, a site's, a point's)
// spa_halves.cpp's.
//
// Units: every angle the algorithm stores is in degrees, as in spa_data. Radians exist only
// inside the trigonometric helpers of degrees.h (sin_cos_deg, tan_deg, ...) and of the lanes
// (geocentric_steps.h, observer_steps.h), the places where degrees and radians meet; the step
// functions work in degrees and pass sines and cosines along, so that each one is computed once.
//
// The steps run one of two ways (the Ops parameter of the templates):
// - published_operations: every sine, cosine and tangent from its degree value through libm,
//   operation for operation as the published procedure; with the term-by-term sums this gives
//   NREL's own figures (bit for bit on its reference tables, but for a few one-ulp cases).
// - shortcut_operations: the same equations, taking sines and cosines from identities where
//   the values are already at hand (sin(asin s) = s, the two components of an atan2, the
//   angle-difference formulas) and from short series for the tiny angles, same results to
//   about 1e-13 degrees. The steps of this way after the sums are geocentric_steps.h's and
//   observer_steps.h's, with functions of our own in vector lanes (one lane here).
// spa_calculate uses the shortcuts with the fast sums, except for inputs far outside the
// physical range where the published procedure itself amplifies its rounding by many orders
// of magnitude (see rounding_sensitive); those get the published operations and sums, so they
// still reproduce NREL's figures.
#include "spa.h"

#include <cmath>
#include <type_traits>

#include "degrees.h"
#include "geocentric_steps.h"
#include "input_checks.h"
#include "observer_steps.h"
#include "rise_transit_set.h"
#include "spa_engine.h"
#include "spa_series.h"
#include "topocentric_sun.h"

namespace qorv::libspa {
namespace {

// ((a x + b) x + c) x + d. The time scales and the nutation arguments are templates of the
// value type: a record's on doubles, a block of records' in vector lanes, the same bits.
template <class V> V third_order_polynomial(double a, double b, double c, double d, const V &x) {
    return ((a * x + b) * x + c) * x + d;
}

// ---------------------------------------------------------------------------------------
// Time scales.

// The lanes of a block's time scales and nutation arguments (the default target's vectors).
constexpr int argument_lanes = 4;
using argument_values = vector_math::real_t<argument_lanes>;

// std::trunc, in lanes too (for |x| < 2^51: every checked record's)
double truncated(double x) { return std::trunc(x); }
argument_values truncated(const argument_values &x) {
    using namespace vector_math;
    return select<argument_lanes>(x < 0.0, -floor_of<argument_lanes>(-x),
                                  floor_of<argument_lanes>(x));
}
double choose(bool where, double a, double b) { return where ? a : b; }
argument_values choose(const vector_math::mask_t<argument_lanes> &where, const argument_values &a,
                       const argument_values &b) {
    return vector_math::select<argument_lanes>(where, a, b);
}

// (eq. 4) from the date's and clock's fields as values (exact: they are integers but the
// second): the calendar rule of the report, truncating integer parts toward zero (with no
// integer to overflow for any year), Gregorian correction for JD > 2299160.
template <class V>
V julian_day_of(const V &year, const V &month, const V &day, const V &hour, const V &minute,
                const V &second, const V &delta_ut1, const V &timezone) {
    const V day_decimal =
        day + (hour - timezone + (minute + (second + delta_ut1) / 60.0) / 60.0) / 24.0;
    const auto early = month < 3.0;
    const V march_month = choose(early, month + 12.0, month);
    const V march_year = choose(early, year - 1.0, year);
    const V jd = truncated(365.25 * (march_year + 4716.0)) +
                 truncated(30.6001 * (march_month + 1.0)) + day_decimal - 1524.5;
    const V centuries = truncated(march_year / 100.0);
    return choose(jd > 2299160.0, jd + (2.0 - centuries + truncated(centuries / 4.0)), jd);
}

// (eq. 5)
template <class V> V julian_century(const V &jd) { return (jd - 2451545.0) / 36525.0; }

// (eq. 6); delta_t in seconds
template <class V> V julian_ephemeris_day(const V &jd, const V &delta_t) {
    return jd + delta_t / 86400.0;
}

// (eq. 7)
template <class V> V julian_ephemeris_century(const V &jde) { return (jde - 2451545.0) / 36525.0; }

// (eq. 8)
template <class V> V julian_ephemeris_millennium(const V &jce) { return jce / 10.0; }

// ---------------------------------------------------------------------------------------
// Earth heliocentric position from the periodic series sums (1e-8 rad or 1e-8 AU).

// (eqs. 9-12) L, [0, 360)
double earth_heliocentric_longitude(const double sums[terms::series_count], double jme) {
    return limit_degrees(
        degrees_from_radians(geocentric_steps::series_polynomial(&sums[terms::L0], 6, jme)));
}

// (eqs. 9-12, for B) not limited
double earth_heliocentric_latitude(const double sums[terms::series_count], double jme) {
    return degrees_from_radians(geocentric_steps::series_polynomial(&sums[terms::B0], 2, jme));
}

// (eqs. 9-12, for R) astronomical units
double earth_radius_vector_au(const double sums[terms::series_count], double jme) {
    return geocentric_steps::series_polynomial(&sums[terms::R0], 5, jme);
}

// (eq. 13) Theta, [0, 360) for l in [0, 360)
double geocentric_longitude(double l) {
    double theta = l + 180.0;
    if (theta >= 360.0) {
        theta -= 360.0;
    }
    return theta;
}

// (eq. 14)
double geocentric_latitude(double b) { return -b; }

// ---------------------------------------------------------------------------------------
// Nutation arguments (degrees, not reduced), cubic in jce.

// (eq. 15) X0
template <class V> V mean_elongation_moon_sun(const V &jce) {
    return third_order_polynomial(1.0 / 189474.0, -0.0019142, 445267.11148, 297.85036, jce);
}

// (eq. 16) X1
template <class V> V mean_anomaly_sun(const V &jce) {
    return third_order_polynomial(-1.0 / 300000.0, -0.0001603, 35999.05034, 357.52772, jce);
}

// (eq. 17) X2
template <class V> V mean_anomaly_moon(const V &jce) {
    return third_order_polynomial(1.0 / 56250.0, 0.0086972, 477198.867398, 134.96298, jce);
}

// (eq. 18) X3
template <class V> V argument_latitude_moon(const V &jce) {
    return third_order_polynomial(1.0 / 327270.0, -0.0036825, 483202.017538, 93.27191, jce);
}

// (eq. 19) X4
template <class V> V ascending_longitude_moon(const V &jce) {
    return third_order_polynomial(1.0 / 450000.0, 0.0020708, -1934.136261, 125.04452, jce);
}

// ---------------------------------------------------------------------------------------
// Obliquity, aberration, apparent longitude, sidereal time, right ascension, declination.

// (eq. 25)
double true_obliquity(double epsilon0_arcsec, double del_epsilon) {
    return epsilon0_arcsec / 3600.0 + del_epsilon;
}

// (eq. 27) not limited
double apparent_sun_longitude(double theta, double del_psi, double del_tau) {
    return theta + del_psi + del_tau;
}

// (eq. 28) nu0, [0, 360); from the UT Julian day and century
double greenwich_mean_sidereal_time(double jd, double jc) {
    return limit_degrees(geocentric_steps::unlimited_mean_sidereal_time(jd, jc));
}

// (eq. 29) nu, not limited
double greenwich_apparent_sidereal_time(double nu0, double del_psi, const sin_cos &epsilon) {
    return nu0 + del_psi * epsilon.cos;
}

// The two arguments of an atan2(y, x).
struct atan2_arguments {
    double y, x;
};

// The sine, cosine and tangent of the sun's geocentric latitude.
struct beta_trig {
    double sin, cos, tan;
};

// (eq. 30) the two components of alpha = atan2(y, x)
atan2_arguments geocentric_right_ascension_components(const sin_cos &lamda, const sin_cos &epsilon,
                                                      const beta_trig &beta) {
    return {lamda.sin * epsilon.cos - beta.tan * epsilon.sin, lamda.cos};
}

// (eq. 31) the sine of delta
double geocentric_declination_sine(const beta_trig &beta, const sin_cos &epsilon,
                                   const sin_cos &lamda) {
    return beta.sin * epsilon.cos + beta.cos * epsilon.sin * lamda.sin;
}

// ---------------------------------------------------------------------------------------
// Observer: hour angle, parallax, elevation, refraction, azimuth.

// (eq. 32) H, [0, 360), westward from south; longitude east-positive
double observer_hour_angle(double nu, double longitude, double alpha) {
    return limit_degrees(nu + longitude - alpha);
}

// (eq. 33) xi; r in astronomical units
double sun_equatorial_horizontal_parallax(double r_au) { return 8.794 / (3600.0 * r_au); }

// The observer's geocentric position in earth equatorial radii: x = rho cos(phi'),
// y = rho sin(phi'); u is the reduced latitude (eq. 34).
struct observer_geocentric_position {
    double x;
    double y;
};

// (eqs. 35-36) elevation in metres
observer_geocentric_position observer_position(const sin_cos &u, const sin_cos &latitude,
                                               double elevation_m) {
    return {u.cos + elevation_m / 6378140.0 * latitude.cos,
            0.99664719 * u.sin + elevation_m / 6378140.0 * latitude.sin};
}

// (eq. 37) the two components of the parallax in right ascension, atan2(y, x)
atan2_arguments right_ascension_parallax_components(const observer_geocentric_position &observer,
                                                    double sin_xi, const sin_cos &h,
                                                    const sin_cos &delta) {
    return {-observer.x * sin_xi * h.sin, delta.cos - observer.x * sin_xi * h.cos};
}

// (eq. 38) the numerator of the topocentric declination's atan2 (the denominator is eq. 37's)
double topocentric_declination_numerator(const observer_geocentric_position &observer,
                                         double sin_xi, const sin_cos &delta,
                                         const sin_cos &del_alpha) {
    return (delta.sin - observer.y * sin_xi) * del_alpha.cos;
}

// (eq. 39) not limited
double topocentric_right_ascension(double alpha, double del_alpha) { return alpha + del_alpha; }

// (eq. 40) H', not limited
double topocentric_local_hour_angle(double h, double del_alpha) { return h - del_alpha; }

// (eq. 41) e0, without refraction
double topocentric_elevation_angle(const sin_cos &latitude, const sin_cos &delta_prime,
                                   const sin_cos &h_prime) {
    return asin_deg(latitude.sin * delta_prime.sin + latitude.cos * delta_prime.cos * h_prime.cos);
}

// (eq. 42) Delta e; pressure in millibars, temperature in deg C. Zero once the sun is below
// the horizon by more than its radius plus the refraction at the horizon.
double atmospheric_refraction_correction(double pressure_mbar, double temperature_c,
                                         double atmos_refract, double e0) {
    if (e0 < -(sun_radius + atmos_refract)) {
        return 0.0;
    }
    return (pressure_mbar / 1010.0) * (283.0 / (273.0 + temperature_c)) * 1.02 /
           (60.0 * tan_deg(e0 + 10.3 / (e0 + 5.11)));
}

// (eq. 43)
double topocentric_elevation_angle_corrected(double e0, double del_e) { return e0 + del_e; }

// (eq. 44)
double topocentric_zenith_angle(double e) { return 90.0 - e; }

// (eq. 45) Gamma, westward from south, [0, 360)
double topocentric_astronomers_azimuth(const sin_cos &h_prime, const sin_cos &latitude,
                                       double tan_delta_prime) {
    return limit_degrees(
        atan2_deg(h_prime.sin, h_prime.cos * latitude.sin - tan_delta_prime * latitude.cos));
}

// (eq. 46) Phi, eastward from north, [0, 360)
double topocentric_azimuth(double azimuth_astro) { return limit_degrees(azimuth_astro + 180.0); }

// (eq. 47) I; slope from horizontal, azm_rotation from south (west positive)
double surface_incidence_angle(double zenith, double azimuth_astro, double slope,
                               double azm_rotation) {
    const sin_cos zenith_trig = sin_cos_deg(zenith);
    const sin_cos slope_trig = sin_cos_deg(slope);
    return acos_deg(zenith_trig.cos * slope_trig.cos +
                    slope_trig.sin * zenith_trig.sin * cos_deg(azimuth_astro - azm_rotation));
}

// ---------------------------------------------------------------------------------------
// The two ways to the sines and cosines the steps need.

struct published_operations {
    // (eq. 30) alpha in [0, 360); its sine and cosine are not used
    static angle right_ascension(const atan2_arguments &a) {
        return {limit_degrees(atan2_deg(a.y, a.x)), {0.0, 0.0}};
    }
    static sin_cos observer_hour_angle_trig(double h, double, const angle &) {
        return sin_cos_deg(h);
    }
    static beta_trig beta(double beta_deg) {
        const sin_cos t = sin_cos_deg(beta_deg);
        return {t.sin, t.cos, tan_deg(beta_deg)};
    }
    // delta from the sine of eq. 31, and its sine and cosine from the stored degrees
    static angle declination(double sine) {
        const double delta = asin_deg(sine);
        return {delta, sin_cos_deg(delta)};
    }
    // (eq. 34) u = atan(0.99664719 tan(latitude))
    static sin_cos reduced_latitude(const sin_cos &, double latitude_deg) {
        const double u_rad = std::atan(0.99664719 * tan_deg(latitude_deg));
        return {std::sin(u_rad), std::cos(u_rad)};
    }
    static double sin_xi(double xi) { return sin_deg(xi); }
    // delta alpha keeps its radians for its cosine in eq. 38
    static angle right_ascension_parallax(const atan2_arguments &a) {
        const double del_alpha_rad = std::atan2(a.y, a.x);
        return {degrees_from_radians(del_alpha_rad),
                {std::sin(del_alpha_rad), std::cos(del_alpha_rad)}};
    }
    static angle topocentric_declination(double y, double x) {
        const double delta_prime = atan2_deg(y, x);
        return {delta_prime, sin_cos_deg(delta_prime)};
    }
    static sin_cos topocentric_hour_angle(double h_prime, const sin_cos &, const angle &) {
        return sin_cos_deg(h_prime);
    }
    static double tan_of(const angle &a) { return tan_deg(a.deg); }
};

// The shortcuts' steps from the sums to the observer are geocentric_steps.h's and
// observer_steps.h's, on vector lanes (one lane here).
struct shortcut_operations {};

// ---------------------------------------------------------------------------------------
// Steps 2-13: everything that depends only on the instant (jd, delta_t).

struct geocentric_sun {
    sum_arguments at;
    double l, b, r;
    double theta, beta;
    double del_psi, del_epsilon, epsilon0, epsilon;
    double del_tau, lamda;
    double nu0, nu;
    angle alpha; // degrees in [0, 360)
    angle delta;
    sin_cos epsilon_trig; // sin and cos of epsilon, reused downstream
};

// (eqs. 5-8, 15-19)
sum_arguments sum_arguments_at(double jd, double delta_t) {
    sum_arguments at{};
    at.jd = jd;
    at.jc = julian_century(jd);
    at.jde = julian_ephemeris_day(jd, delta_t);
    at.jce = julian_ephemeris_century(at.jde);
    at.jme = julian_ephemeris_millennium(at.jce);
    at.x_deg[0] = mean_elongation_moon_sun(at.jce);
    at.x_deg[1] = mean_anomaly_sun(at.jce);
    at.x_deg[2] = mean_anomaly_moon(at.jce);
    at.x_deg[3] = argument_latitude_moon(at.jce);
    at.x_deg[4] = ascending_longitude_moon(at.jce);
    return at;
}

// (eqs. 9-10, 20-23)
periodic_sums sums_at(const sum_arguments &at, periodic_sums_kernel kernel) {
    periodic_sums sums;
    kernel(at.jme, at.jce, at.x_deg, &sums);
    return sums;
}

geocentric_sun published_geocentric_sun(const sum_arguments &at, const periodic_sums &sums) {
    using Ops = published_operations;
    geocentric_sun sun{};
    sun.at = at;
    sun.l = earth_heliocentric_longitude(sums.earth, at.jme);
    sun.b = earth_heliocentric_latitude(sums.earth, at.jme);
    sun.r = earth_radius_vector_au(sums.earth, at.jme);
    sun.theta = geocentric_longitude(sun.l);
    sun.beta = geocentric_latitude(sun.b);
    sun.del_psi = sums.del_psi_deg;
    sun.del_epsilon = sums.del_epsilon_deg;

    sun.epsilon0 = geocentric_steps::mean_obliquity_arcsec(at.jme);
    sun.epsilon = true_obliquity(sun.epsilon0, sun.del_epsilon);
    sun.epsilon_trig = sin_cos_deg(sun.epsilon);
    sun.del_tau = geocentric_steps::aberration_correction(sun.r);
    sun.lamda = apparent_sun_longitude(sun.theta, sun.del_psi, sun.del_tau);
    sun.nu0 = greenwich_mean_sidereal_time(at.jd, at.jc);
    sun.nu = greenwich_apparent_sidereal_time(sun.nu0, sun.del_psi, sun.epsilon_trig);

    const sin_cos lamda_trig = sin_cos_deg(sun.lamda);
    const beta_trig beta_trig = Ops::beta(sun.beta);
    sun.alpha = Ops::right_ascension(
        geocentric_right_ascension_components(lamda_trig, sun.epsilon_trig, beta_trig));
    sun.delta = Ops::declination(
        geocentric_declination_sine(beta_trig, sun.epsilon_trig, lamda_trig)); // (eq. 31)
    return sun;
}

// Lane j of the columns, at the instant of `at`.
template <int n>
geocentric_sun sun_of_columns(const sum_arguments &at, const geocentric_columns<n> &c, int j) {
    return {at,
            c.l[j],
            c.b[j],
            c.r[j],
            c.theta[j],
            c.beta[j],
            c.del_psi[j],
            c.del_epsilon[j],
            c.epsilon0[j],
            c.epsilon[j],
            c.del_tau[j],
            c.lamda[j],
            c.nu0[j],
            c.nu[j],
            {c.alpha[j], {c.sin_alpha[j], c.cos_alpha[j]}},
            {c.delta[j], {c.sin_delta[j], c.cos_delta[j]}},
            {c.sin_epsilon[j], c.cos_epsilon[j]}};
}

template <class Ops>
geocentric_sun geocentric_sun_position(const sum_arguments &at, const periodic_sums &sums) {
    if constexpr (std::is_same_v<Ops, published_operations>) {
        return published_geocentric_sun(at, sums);
    } else {
        geocentric_steps::sums<1> in;
        for (int k = 0; k < terms::series_count; ++k) {
            in.earth[k] = one_lane{sums.earth[k]};
        }
        in.del_psi = one_lane{sums.del_psi_deg};
        in.del_epsilon = one_lane{sums.del_epsilon_deg};
        geocentric_columns<1> columns;
        geocentric_steps::store_sun<1>(
            columns, 0,
            geocentric_steps::sun_of<1>(in, one_lane{at.jd}, one_lane{at.jc}, one_lane{at.jme}));
        return sun_of_columns(at, columns, 0);
    }
}

template <class Ops>
geocentric_sun geocentric_sun_position(double jd, double delta_t, periodic_sums_kernel kernel) {
    const sum_arguments at = sum_arguments_at(jd, delta_t);
    return geocentric_sun_position<Ops>(at, sums_at(at, kernel));
}

// ---------------------------------------------------------------------------------------
// Steps 14-17 for the observer.

// The site's inputs to the observer's steps, and what depends on the site alone (eqs. 34-36).
struct observer_site {
    double longitude, pressure, temperature, atmos_refract;
    sin_cos latitude;
    observer_geocentric_position position;
};

// The published way from libm's sine and cosine of the latitude and eq. 34's atan; the
// shortcuts' from observer_steps.h's, in one lane.
template <class Ops> observer_site observer_site_of(const spa_data &spa) {
    if constexpr (std::is_same_v<Ops, published_operations>) {
        const sin_cos latitude = sin_cos_deg(spa.latitude);
        return {spa.longitude,
                spa.pressure,
                spa.temperature,
                spa.atmos_refract,
                latitude,
                observer_position(Ops::reduced_latitude(latitude, spa.latitude), latitude,
                                  spa.elevation)};
    } else {
        const observer_steps::site_position<1> at = observer_steps::site_position_of<1>(
            vector_math::real_t<1>{spa.latitude}, vector_math::real_t<1>{spa.elevation});
        return {spa.longitude,
                spa.pressure,
                spa.temperature,
                spa.atmos_refract,
                {at.latitude.sin[0], at.latitude.cos[0]},
                {at.x[0], at.y[0]}};
    }
}

// What the observer's steps take from the instant's.
struct sun_for_observer {
    double nu, r;
    angle alpha;
    sin_cos delta;
};

sun_for_observer for_observer(const geocentric_sun &sun) {
    return {sun.nu, sun.r, sun.alpha, sun.delta.trig};
}

// The observer's steps the published way; those of the shortcuts are observer_steps.h's.
topocentric_sun published_topocentric_sun_position(const observer_site &site,
                                                   const sun_for_observer &sun) {
    using Ops = published_operations;
    topocentric_sun top{};
    top.h = observer_hour_angle(sun.nu, site.longitude, sun.alpha.deg);
    const sin_cos h_trig =
        Ops::observer_hour_angle_trig(top.h, sun.nu + site.longitude, sun.alpha);
    top.xi = sun_equatorial_horizontal_parallax(sun.r);
    const double sin_xi = Ops::sin_xi(top.xi);
    const observer_geocentric_position &observer = site.position;

    const atan2_arguments parallax =
        right_ascension_parallax_components(observer, sin_xi, h_trig, sun.delta);
    const angle del_alpha = Ops::right_ascension_parallax(parallax); // (eq. 37)
    const angle delta_prime = Ops::topocentric_declination(          // (eq. 38)
        topocentric_declination_numerator(observer, sin_xi, sun.delta, del_alpha.trig),
        parallax.x);
    top.del_alpha = del_alpha.deg;
    top.delta_prime = delta_prime.deg;
    top.alpha_prime = topocentric_right_ascension(sun.alpha.deg, top.del_alpha);
    top.h_prime = topocentric_local_hour_angle(top.h, top.del_alpha);
    const sin_cos h_prime_trig = Ops::topocentric_hour_angle(top.h_prime, h_trig, del_alpha);

    const sin_cos &latitude = site.latitude;
    top.e0 = topocentric_elevation_angle(latitude, delta_prime.trig, h_prime_trig);
    top.del_e = atmospheric_refraction_correction(site.pressure, site.temperature,
                                                  site.atmos_refract, top.e0);
    top.e = topocentric_elevation_angle_corrected(top.e0, top.del_e);
    top.zenith = topocentric_zenith_angle(top.e);
    top.azimuth_astro =
        topocentric_astronomers_azimuth(h_prime_trig, latitude, Ops::tan_of(delta_prime));
    top.azimuth = topocentric_azimuth(top.azimuth_astro);
    return top;
}

// ---------------------------------------------------------------------------------------
// Equation of time (report appendix A.1), and the sun on the date that the sunrise, transit
// and sunset take (rise_transit_set.cpp, appendix A.2).

// (eqs. A1-A2) E, minutes of time, from the instant's steps either way
double equation_of_time(const sum_arguments &at, const geocentric_sun &sun) {
    return geocentric_steps::equation_of_time<1>(one_lane{at.jme}, one_lane{sun.alpha.deg},
                                                 one_lane{sun.del_psi},
                                                 one_lane{sun.epsilon_trig.cos})[0];
}

// The sun on the record's local calendar date, as the rise, transit and set take it.
template <class Ops> sun_on_date sun_on_date_of(const spa_data &spa, periodic_sums_kernel kernel) {
    sun_on_date date;
    // Sidereal time at 0 h UT of the local calendar date.
    const double jd_zero = julian_day(spa.year, spa.month, spa.day, 0, 0, 0.0, 0.0, 0.0);
    date.nu = geocentric_sun_position<Ops>(jd_zero, spa.delta_t, kernel).nu;

    // Right ascension and declination at 0 h TT of the day before, the day, the day after.
    for (int i = 0; i < 3; ++i) {
        const geocentric_sun sun = geocentric_sun_position<Ops>(jd_zero + (i - 1), 0.0, kernel);
        date.alpha[i] = sun.alpha.deg;
        date.delta[i] = sun.delta.deg;
    }
    return date;
}

// ---------------------------------------------------------------------------------------
// The whole calculation on checked input, from the sums at the record's instant; the kernel
// gives the sums at the other instants rise, transit and set need.

// The observer's steps of the shortcuts in one lane of observer_steps.h: the terms of the
// instant and of the site, then the point's steps (topocentric_sun.h).
observer_steps::trig<1> one_lane_trig(const sin_cos &t) {
    return {one_lane{t.sin}, one_lane{t.cos}};
}

observer_steps::instant<1> instant_terms_of(const sun_for_observer &sun) {
    return observer_steps::instant_terms<1>(one_lane{sun.nu}, one_lane{sun.r},
                                            one_lane{sun.alpha.deg}, one_lane_trig(sun.alpha.trig),
                                            one_lane_trig(sun.delta));
}

observer_steps::site<1> site_terms_of(const observer_site &site, bool incidence, double slope,
                                      double azm_rotation) {
    return observer_steps::site_terms<1>(
        one_lane{site.longitude}, one_lane{site.pressure}, one_lane{site.temperature},
        one_lane{site.atmos_refract}, one_lane_trig(site.latitude), one_lane{site.position.x},
        one_lane{site.position.y}, one_lane{slope}, one_lane{azm_rotation}, incidence);
}

template <class Ops>
topocentric_sun topocentric_sun_position(const spa_data &spa, const observer_site &site,
                                         const geocentric_sun &sun) {
    if constexpr (std::is_same_v<Ops, published_operations>) {
        topocentric_sun top = published_topocentric_sun_position(site, for_observer(sun));
        if (with_incidence(spa.function)) {
            top.incidence = surface_incidence_angle(top.zenith, top.azimuth_astro, spa.slope,
                                                    spa.azm_rotation);
        }
        return top;
    } else {
        const bool incidence = with_incidence(spa.function);
        return shortcut_topocentric_sun_position(
            instant_terms_of(for_observer(sun)),
            site_terms_of(site, incidence, spa.slope, spa.azm_rotation), incidence);
    }
}

// The intermediates from jd to delta into a record or an instant's half (the same names).
template <class Fields>
void write_instant_fields(Fields *out, const sum_arguments &at, const geocentric_sun &sun) {
    out->jd = at.jd;
    out->jc = at.jc;
    out->jde = at.jde;
    out->jce = at.jce;
    out->jme = at.jme;
    out->l = sun.l;
    out->b = sun.b;
    out->r = sun.r;
    out->theta = sun.theta;
    out->beta = sun.beta;
    out->x0 = at.x_deg[0];
    out->x1 = at.x_deg[1];
    out->x2 = at.x_deg[2];
    out->x3 = at.x_deg[3];
    out->x4 = at.x_deg[4];
    out->del_psi = sun.del_psi;
    out->del_epsilon = sun.del_epsilon;
    out->epsilon0 = sun.epsilon0;
    out->epsilon = sun.epsilon;
    out->del_tau = sun.del_tau;
    out->lamda = sun.lamda;
    out->nu0 = sun.nu0;
    out->nu = sun.nu;
    out->alpha = sun.alpha.deg;
    out->delta = sun.delta.deg;
}

// Writes the intermediates and results into the record, and with SPA_ZA_RTS or SPA_ALL the
// equation of time and the rise, transit and set, whose other instants' sums the kernel gives.
template <class Ops>
void complete_record(spa_data *spa, const sum_arguments &at, const geocentric_sun &sun,
                     const sin_cos &latitude, const topocentric_sun &top,
                     periodic_sums_kernel kernel) {
    write_instant_fields(spa, at, sun);
    spa->h = top.h;
    spa->xi = top.xi;
    spa->del_alpha = top.del_alpha;
    spa->delta_prime = top.delta_prime;
    spa->alpha_prime = top.alpha_prime;
    spa->h_prime = top.h_prime;
    spa->e0 = top.e0;
    spa->del_e = top.del_e;
    spa->e = top.e;
    spa->zenith = top.zenith;
    spa->azimuth_astro = top.azimuth_astro;
    spa->azimuth = top.azimuth;

    if (with_incidence(spa->function)) {
        spa->incidence = top.incidence;
    }

    if (spa->function == SPA_ZA_RTS || spa->function == SPA_ALL) {
        spa->eot = equation_of_time(at, sun);
        const rise_transit_set rts =
            sun_rise_transit_set(*spa, latitude, sun_on_date_of<Ops>(*spa, kernel));
        spa->srha = rts.srha;
        spa->ssha = rts.ssha;
        spa->sta = rts.sta;
        spa->suntransit = rts.suntransit;
        spa->sunrise = rts.sunrise;
        spa->sunset = rts.sunset;
    }
}

// The whole calculation on checked input, from the sums at the record's instant; the kernel
// gives the sums at the other instants rise, transit and set need.
template <class Ops>
void calculate_checked(spa_data *spa, const sum_arguments &at, const periodic_sums &sums,
                       periodic_sums_kernel kernel) {
    const geocentric_sun sun = geocentric_sun_position<Ops>(at, sums);
    const observer_site site = observer_site_of<Ops>(*spa);
    complete_record<Ops>(spa, at, sun, site.latitude,
                         topocentric_sun_position<Ops>(*spa, site, sun), kernel);
}

// The input checks, then the steps the Ops way with the given sums: the one body of
// spa_calculate and calculate_textbook.
template <class Ops> int calculate(spa_data *spa, periodic_sums_kernel kernel) {
    const int rc = validate_inputs(*spa);
    if (rc != 0) {
        return rc;
    }
    const sum_arguments at = record_sum_arguments(*spa);
    calculate_checked<Ops>(spa, at, sums_at(at, kernel), kernel);
    return 0;
}

} // namespace

sum_arguments record_sum_arguments(const spa_data &spa) {
    return sum_arguments_at(julian_day(spa.year, spa.month, spa.day, spa.hour, spa.minute,
                                       spa.second, spa.delta_ut1, spa.timezone),
                            spa.delta_t);
}

namespace {

// Lane j of an observer block from the sums: the instant's time scales and sums.
void fill_sums_lane(observer_block &block, int j, const sum_arguments &at,
                    const periodic_sums &sums) {
    block.jd[j] = at.jd;
    block.jc[j] = at.jc;
    block.jme[j] = at.jme;
    for (int k = 0; k < terms::series_count; ++k) {
        block.earth[k][j] = sums.earth[k];
    }
    block.sun.del_psi[j] = sums.del_psi_deg;
    block.sun.del_epsilon[j] = sums.del_epsilon_deg;
}

// Lane j of an observer block of a site's raw inputs: a record's.
void fill_raw_site_lane(observer_block &block, int j, const spa_data &record) {
    block.longitude[j] = record.longitude;
    block.latitude[j] = record.latitude;
    block.elevation[j] = record.elevation;
    block.pressure[j] = record.pressure;
    block.temperature[j] = record.temperature;
    block.atmos_refract[j] = record.atmos_refract;
    block.slope[j] = record.slope;
    block.azm_rotation[j] = record.azm_rotation;
}

// The lanes of a block of records from their sums, and the site's terms or each record's site
// inputs; whether any record computes the incidence.
bool fill_block(observer_block &block, spa_data *const records[], const sum_arguments at[],
                const periodic_sums sums[], int count, const spa_site *site) {
    bool incidence = false;
    for (int j = 0; j < count; ++j) {
        fill_sums_lane(block, j, at[j], sums[j]);
        if (site != nullptr) {
            fill_site_terms(block, j, *site);
        } else {
            fill_raw_site_lane(block, j, *records[j]);
        }
        incidence = incidence || with_incidence(records[j]->function);
    }
    return incidence;
}

} // namespace

void calculate_checked_block(vector_width width, spa_data *const records[],
                             const sum_arguments at[], const periodic_sums sums[], int count,
                             const spa_site *site, double *const eot[]) {
    observer_block block;
    const bool incidence = fill_block(block, records, at, sums, count, site);
    observer_block_with(width, block, count,
                        {true, incidence, true, site == nullptr, eot != nullptr});
    for (int j = 0; j < count; ++j) {
        complete_record<shortcut_operations>(records[j], at[j],
                                             sun_of_columns(at[j], block.sun, j),
                                             {block.sin_latitude[j], block.cos_latitude[j]},
                                             lane_of(block, j), library_periodic_sums);
        if (eot != nullptr) {
            *eot[j] = block.sun.eot[j];
        }
    }
}

void calculate_checked_block_columns(vector_width width, spa_data *const records[],
                                     const sum_arguments at[], const periodic_sums sums[],
                                     int count, const spa_site *site,
                                     const spa_point_columns &columns, const std::size_t index[]) {
    observer_block block;
    const bool incidence = fill_block(block, records, at, sums, count, site);
    const bool angles = columns.h != nullptr || columns.del_alpha != nullptr ||
                        columns.delta_prime != nullptr || columns.alpha_prime != nullptr ||
                        columns.h_prime != nullptr;
    observer_block_with(width, block, count,
                        {angles, incidence, true, site == nullptr, columns.eot != nullptr});
    const auto put = [&](double *column, const double *lanes) {
        if (column != nullptr) {
            for (int j = 0; j < count; ++j) {
                column[index[j]] = lanes[j];
            }
        }
    };
    put(columns.h, block.h);
    put(columns.xi, block.xi);
    put(columns.del_alpha, block.del_alpha);
    put(columns.delta_prime, block.delta_prime);
    put(columns.alpha_prime, block.alpha_prime);
    put(columns.h_prime, block.h_prime);
    put(columns.e0, block.e0);
    put(columns.del_e, block.del_e);
    put(columns.e, block.e);
    put(columns.zenith, block.zenith);
    put(columns.azimuth_astro, block.azimuth_astro);
    put(columns.azimuth, block.azimuth);
    put(columns.r, block.sun.r);
    put(columns.eot, block.sun.eot);
    put(columns.jd, block.jd);
    if (columns.incidence != nullptr) {
        for (int j = 0; j < count; ++j) {
            columns.incidence[index[j]] =
                with_incidence(records[j]->function) ? block.incidence[j] : 0.0;
        }
    }
}

void calculate_checked_instant(const sum_arguments &at, const periodic_sums &sums,
                               spa_instant *instant) {
    const geocentric_sun sun = geocentric_sun_position<shortcut_operations>(at, sums);
    write_instant_fields(instant, at, sun);
    instant->eot = equation_of_time(at, sun);
    const observer_steps::instant<1> terms = instant_terms_of(for_observer(sun));
    instant->sin_greenwich_hour_angle = terms.greenwich_hour_angle.sin[0];
    instant->cos_greenwich_hour_angle = terms.greenwich_hour_angle.cos[0];
    instant->sin_delta = terms.delta.sin[0];
    instant->cos_delta = terms.delta.cos[0];
    instant->xi = terms.xi[0];
    instant->sin_xi = terms.sin_xi[0];
}

double julian_day(int year, int month, int day, int hour, int minute, double second,
                  double delta_ut1, double timezone) {
    return julian_day_of<double>(year, month, day, hour, minute, second, delta_ut1, timezone);
}

void block_sum_arguments(spa_data *const records[], int count, sum_arguments at[]) {
    constexpr int n = record_block;
    static_assert(n % argument_lanes == 0, "whole groups of lanes");
    double year[n], month[n], day[n], hour[n], minute[n], second[n], delta_ut1[n], timezone[n];
    double delta_t[n];
    // whole groups of lanes, the last one's spare lanes from record 0
    const int used = (count + argument_lanes - 1) / argument_lanes * argument_lanes;
    for (int j = 0; j < used; ++j) {
        const spa_data &record = *records[j < count ? j : 0];
        year[j] = record.year;
        month[j] = record.month;
        day[j] = record.day;
        hour[j] = record.hour;
        minute[j] = record.minute;
        second[j] = record.second;
        delta_ut1[j] = record.delta_ut1;
        timezone[j] = record.timezone;
        delta_t[j] = record.delta_t;
    }
    using vector_math::load;
    using vector_math::store;
    double out[10][n];
    for (int j = 0; j < count; j += argument_lanes) {
        const argument_values jd = julian_day_of<argument_values>(
            load<argument_values>(&year[j]), load<argument_values>(&month[j]),
            load<argument_values>(&day[j]), load<argument_values>(&hour[j]),
            load<argument_values>(&minute[j]), load<argument_values>(&second[j]),
            load<argument_values>(&delta_ut1[j]), load<argument_values>(&timezone[j]));
        const argument_values jde = julian_ephemeris_day(jd, load<argument_values>(&delta_t[j]));
        const argument_values jce = julian_ephemeris_century(jde);
        const argument_values values[10] = {jd,
                                            julian_century(jd),
                                            jde,
                                            jce,
                                            julian_ephemeris_millennium(jce),
                                            mean_elongation_moon_sun(jce),
                                            mean_anomaly_sun(jce),
                                            mean_anomaly_moon(jce),
                                            argument_latitude_moon(jce),
                                            ascending_longitude_moon(jce)};
        for (int k = 0; k < 10; ++k) {
            store(&out[k][j], values[k]);
        }
    }
    for (int j = 0; j < count; ++j) {
        at[j] = {out[0][j], out[1][j], out[2][j],
                 out[3][j], out[4][j], {out[5][j], out[6][j], out[7][j], out[8][j], out[9][j]}};
    }
}

int calculate_textbook(spa_data *spa) {
    return calculate<published_operations>(spa, textbook_periodic_sums);
}

namespace {

// spa_ut_day_events the Ops way: the sun on the date and the latitude's sine and cosine as
// spa_calculate's rise, transit and set take them.
template <class Ops>
ut_day_events ut_day_events_of(const spa_data &spa, double h0_prime, periodic_sums_kernel kernel) {
    return sun_ut_day_events(spa, observer_site_of<Ops>(spa).latitude,
                             sun_on_date_of<Ops>(spa, kernel), h0_prime);
}

} // namespace

} // namespace qorv::libspa

extern "C" int spa_calculate(spa_data *spa) {
    using namespace qorv::libspa;
    if (rounding_sensitive(*spa)) {
        return calculate_textbook(spa);
    }
    return calculate<shortcut_operations>(spa, library_periodic_sums);
}

extern "C" int spa_ut_day_events(const spa_data *record, double h0_prime, double *transit,
                                 double *sunrise, double *sunset) {
    using namespace qorv::libspa;
    const int rc = validate_inputs(*record);
    if (rc != 0) {
        return rc;
    }
    const ut_day_events events =
        rounding_sensitive(*record)
            ? ut_day_events_of<published_operations>(*record, h0_prime, textbook_periodic_sums)
            : ut_day_events_of<shortcut_operations>(*record, h0_prime, library_periodic_sums);
    *transit = events.transit;
    *sunrise = events.sunrise;
    *sunset = events.sunset;
    return 0;
}

// The cosine of epsilon is taken again from the stored epsilon, the way of the record's
// calculation: the same bits as the one it kept.
extern "C" double spa_equation_of_time(const spa_data *spa) {
    using namespace qorv::libspa;
    const double cos_epsilon = rounding_sensitive(*spa)
                                   ? cos_deg(spa->epsilon)
                                   : observer_steps::sin_cos_deg<1>(one_lane{spa->epsilon}).cos[0];
    return geocentric_steps::equation_of_time<1>(one_lane{spa->jme}, one_lane{spa->alpha},
                                                 one_lane{spa->del_psi}, one_lane{cos_epsilon})[0];
}
