// The Solar Position Algorithm (Reda & Andreas, NREL/TP-560-34302, rev. 2008). Equation
// numbers in the comments are the report's.
//
// Units: every angle the algorithm stores is in degrees, as in spa_data. Radians exist only
// inside the trigonometric helpers below (sin_cos_deg, tan_deg, atan2_deg, ...), which are
// the one place where degrees and radians meet; the step functions work in degrees.
#include "spa.h"

#include <cmath>

#include "spa_engine.h"

namespace qorv::libspa {
namespace {

constexpr double pi = 3.1415926535897932384626433832795028841971;

// ---------------------------------------------------------------------------------------
// Degree-based trigonometry: the unit boundary.

double radians_from_degrees(double angle_deg) { return (pi / 180.0) * angle_deg; }
double degrees_from_radians(double angle_rad) { return (180.0 / pi) * angle_rad; }

struct sin_cos {
    double sin;
    double cos;
};

sin_cos sin_cos_deg(double angle_deg) {
    const double angle_rad = radians_from_degrees(angle_deg);
    return {std::sin(angle_rad), std::cos(angle_rad)};
}
double sin_deg(double angle_deg) { return std::sin(radians_from_degrees(angle_deg)); }
double cos_deg(double angle_deg) { return std::cos(radians_from_degrees(angle_deg)); }
double tan_deg(double angle_deg) { return std::tan(radians_from_degrees(angle_deg)); }
double asin_deg(double x) { return degrees_from_radians(std::asin(x)); }
double acos_deg(double x) { return degrees_from_radians(std::acos(x)); }
double atan2_deg(double y, double x) { return degrees_from_radians(std::atan2(y, x)); }

// ---------------------------------------------------------------------------------------
// Range limits. All reduce with floor, as x - period * floor(x / period), so results are
// in [0, period) except that a tiny negative input may round to exactly the period.

double limit_degrees(double angle_deg) { // [0, 360)
    const double turns = angle_deg / 360.0;
    double limited = 360.0 * (turns - std::floor(turns));
    if (limited < 0.0) {
        limited += 360.0;
    }
    return limited;
}

double limit_degrees180(double angle_deg) { // [0, 180)
    const double half_turns = angle_deg / 180.0;
    double limited = 180.0 * (half_turns - std::floor(half_turns));
    if (limited < 0.0) {
        limited += 180.0;
    }
    return limited;
}

double limit_degrees180pm(double angle_deg) { // (-180, 180]
    const double turns = angle_deg / 360.0;
    double limited = 360.0 * (turns - std::floor(turns));
    if (limited < -180.0) {
        limited += 360.0;
    } else if (limited > 180.0) {
        limited -= 360.0;
    }
    return limited;
}

double limit_zero2one(double fraction) { // [0, 1)
    double limited = fraction - std::floor(fraction);
    if (limited < 0.0) {
        limited += 1.0;
    }
    return limited;
}

double limit_minutes(double minutes) { // one wrap by a day towards +/-20 minutes
    if (minutes < -20.0) {
        return minutes + 1440.0;
    }
    if (minutes > 20.0) {
        return minutes - 1440.0;
    }
    return minutes;
}

double day_fraction_to_local_hours(double day_fraction, double timezone_hours) {
    return 24.0 * limit_zero2one(day_fraction + timezone_hours / 24.0);
}

// ((a x + b) x + c) x + d
double third_order_polynomial(double a, double b, double c, double d, double x) {
    return ((a * x + b) * x + c) * x + d;
}

// ---------------------------------------------------------------------------------------
// Input checks. Every double must also be a finite number: NaN would pass each range
// comparison, and an infinite elevation gives finite but meaningless angles.

bool outside(double value, double low, double high) {
    return !std::isfinite(value) || value < low || value > high;
}

int validate_inputs(const spa_data &spa) {
    if (spa.year < -2000 || spa.year > 6000) {
        return 1;
    }
    if (spa.month < 1 || spa.month > 12) {
        return 2;
    }
    if (spa.day < 1 || spa.day > 31) {
        return 3;
    }
    if (spa.hour < 0 || spa.hour > 24) {
        return 4;
    }
    if (spa.minute < 0 || spa.minute > 59) {
        return 5;
    }
    if (!std::isfinite(spa.second) || spa.second < 0.0 || spa.second >= 60.0) {
        return 6;
    }
    if (outside(spa.pressure, 0.0, 5000.0)) {
        return 12;
    }
    if (!std::isfinite(spa.temperature) || spa.temperature <= -273.0 || spa.temperature > 6000.0) {
        return 13;
    }
    if (!std::isfinite(spa.delta_ut1) || spa.delta_ut1 <= -1.0 || spa.delta_ut1 >= 1.0) {
        return 17;
    }
    if (spa.hour == 24 && spa.minute > 0) {
        return 5;
    }
    if (spa.hour == 24 && spa.second > 0.0) {
        return 6;
    }
    if (outside(spa.delta_t, -8000.0, 8000.0)) {
        return 7;
    }
    if (outside(spa.timezone, -18.0, 18.0)) {
        return 8;
    }
    if (outside(spa.longitude, -180.0, 180.0)) {
        return 9;
    }
    if (outside(spa.latitude, -90.0, 90.0)) {
        return 10;
    }
    if (outside(spa.atmos_refract, -5.0, 5.0)) {
        return 16;
    }
    if (!std::isfinite(spa.elevation) || spa.elevation < -6500000.0) {
        return 11;
    }
    if (spa.function == SPA_ZA_INC || spa.function == SPA_ALL) {
        if (outside(spa.slope, -360.0, 360.0)) {
            return 14;
        }
        if (outside(spa.azm_rotation, -360.0, 360.0)) {
            return 15;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Time scales.

// (eq. 5)
double julian_century(double jd) { return (jd - 2451545.0) / 36525.0; }

// (eq. 6); delta_t in seconds
double julian_ephemeris_day(double jd, double delta_t) { return jd + delta_t / 86400.0; }

// (eq. 7)
double julian_ephemeris_century(double jde) { return (jde - 2451545.0) / 36525.0; }

// (eq. 8)
double julian_ephemeris_millennium(double jce) { return jce / 10.0; }

// ---------------------------------------------------------------------------------------
// Earth heliocentric position from the periodic series sums (1e-8 rad or 1e-8 AU).

// (eq. 11): (S0 + S1 tau + S2 tau^2 + ...) / 1e8, term by term with std::pow as written,
// which reproduces NREL's figures to the last bit.
double series_polynomial(const double sums[], int count, double jme) {
    double value = 0.0;
    for (int i = 0; i < count; ++i) {
        value += sums[i] * std::pow(jme, i);
    }
    return value / 1.0e8;
}

// (eqs. 9-12) L, [0, 360)
double earth_heliocentric_longitude(const double sums[terms::series_count], double jme) {
    return limit_degrees(degrees_from_radians(series_polynomial(&sums[terms::L0], 6, jme)));
}

// (eqs. 9-12, for B) not limited
double earth_heliocentric_latitude(const double sums[terms::series_count], double jme) {
    return degrees_from_radians(series_polynomial(&sums[terms::B0], 2, jme));
}

// (eqs. 9-12, for R) astronomical units
double earth_radius_vector_au(const double sums[terms::series_count], double jme) {
    return series_polynomial(&sums[terms::R0], 5, jme);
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
double mean_elongation_moon_sun(double jce) {
    return third_order_polynomial(1.0 / 189474.0, -0.0019142, 445267.11148, 297.85036, jce);
}

// (eq. 16) X1
double mean_anomaly_sun(double jce) {
    return third_order_polynomial(-1.0 / 300000.0, -0.0001603, 35999.05034, 357.52772, jce);
}

// (eq. 17) X2
double mean_anomaly_moon(double jce) {
    return third_order_polynomial(1.0 / 56250.0, 0.0086972, 477198.867398, 134.96298, jce);
}

// (eq. 18) X3
double argument_latitude_moon(double jce) {
    return third_order_polynomial(1.0 / 327270.0, -0.0036825, 483202.017538, 93.27191, jce);
}

// (eq. 19) X4
double ascending_longitude_moon(double jce) {
    return third_order_polynomial(1.0 / 450000.0, 0.0020708, -1934.136261, 125.04452, jce);
}

// ---------------------------------------------------------------------------------------
// Obliquity, aberration, apparent longitude, sidereal time.

// (eq. 24) epsilon0, arc-seconds; u in units of 10000 Julian years
double mean_obliquity_arcsec(double jme) {
    const double u = jme / 10.0;
    return 84381.448 +
           u * (-4680.93 +
                u * (-1.55 +
                     u * (1999.25 +
                          u * (-51.38 +
                               u * (-249.67 +
                                    u * (-39.05 +
                                         u * (7.12 + u * (27.87 + u * (5.79 + u * 2.45)))))))));
}

// (eq. 25)
double true_obliquity(double epsilon0_arcsec, double del_epsilon) {
    return epsilon0_arcsec / 3600.0 + del_epsilon;
}

// (eq. 26) r in astronomical units
double aberration_correction(double r_au) { return -20.4898 / (3600.0 * r_au); }

// (eq. 27) not limited
double apparent_sun_longitude(double theta, double del_psi, double del_tau) {
    return theta + del_psi + del_tau;
}

// (eq. 28) nu0, [0, 360); from the UT Julian day and century
double greenwich_mean_sidereal_time(double jd, double jc) {
    return limit_degrees(280.46061837 + 360.98564736629 * (jd - 2451545.0) +
                         jc * jc * (0.000387933 - jc / 38710000.0));
}

// (eq. 29) nu, not limited
double greenwich_apparent_sidereal_time(double nu0, double del_psi, const sin_cos &epsilon) {
    return nu0 + del_psi * epsilon.cos;
}

// (eq. 30) alpha, [0, 360)
double geocentric_right_ascension(const sin_cos &lamda, const sin_cos &epsilon, double beta) {
    return limit_degrees(
        atan2_deg(lamda.sin * epsilon.cos - tan_deg(beta) * epsilon.sin, lamda.cos));
}

// (eq. 31) delta
double geocentric_declination(const sin_cos &beta, const sin_cos &epsilon, const sin_cos &lamda) {
    return asin_deg(beta.sin * epsilon.cos + beta.cos * epsilon.sin * lamda.sin);
}

// ---------------------------------------------------------------------------------------
// Steps 2-13: everything that depends only on the instant (jd, delta_t).

struct geocentric_sun {
    double jc, jde, jce, jme;
    double l, b, r;
    double theta, beta;
    double x[5];
    double del_psi, del_epsilon, epsilon0, epsilon;
    double del_tau, lamda;
    double nu0, nu;
    double alpha, delta;
    sin_cos epsilon_trig; // sin and cos of epsilon, reused downstream
};

geocentric_sun geocentric_sun_position(double jd, double delta_t, const sum_kernels &kernels) {
    geocentric_sun sun{};
    sun.jc = julian_century(jd);
    sun.jde = julian_ephemeris_day(jd, delta_t);
    sun.jce = julian_ephemeris_century(sun.jde);
    sun.jme = julian_ephemeris_millennium(sun.jce);

    double sums[terms::series_count];
    kernels.earth_periodic_sums(sun.jme, sums);
    sun.l = earth_heliocentric_longitude(sums, sun.jme);
    sun.b = earth_heliocentric_latitude(sums, sun.jme);
    sun.r = earth_radius_vector_au(sums, sun.jme);
    sun.theta = geocentric_longitude(sun.l);
    sun.beta = geocentric_latitude(sun.b);

    sun.x[0] = mean_elongation_moon_sun(sun.jce);
    sun.x[1] = mean_anomaly_sun(sun.jce);
    sun.x[2] = mean_anomaly_moon(sun.jce);
    sun.x[3] = argument_latitude_moon(sun.jce);
    sun.x[4] = ascending_longitude_moon(sun.jce);
    kernels.nutation(sun.x, sun.jce, &sun.del_psi, &sun.del_epsilon); // (eqs. 20-23)

    sun.epsilon0 = mean_obliquity_arcsec(sun.jme);
    sun.epsilon = true_obliquity(sun.epsilon0, sun.del_epsilon);
    sun.epsilon_trig = sin_cos_deg(sun.epsilon);
    sun.del_tau = aberration_correction(sun.r);
    sun.lamda = apparent_sun_longitude(sun.theta, sun.del_psi, sun.del_tau);
    sun.nu0 = greenwich_mean_sidereal_time(jd, sun.jc);
    sun.nu = greenwich_apparent_sidereal_time(sun.nu0, sun.del_psi, sun.epsilon_trig);

    const sin_cos lamda_trig = sin_cos_deg(sun.lamda);
    sun.alpha = geocentric_right_ascension(lamda_trig, sun.epsilon_trig, sun.beta);
    sun.delta = geocentric_declination(sin_cos_deg(sun.beta), sun.epsilon_trig, lamda_trig);
    return sun;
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
// y = rho sin(phi').
struct observer_geocentric_position {
    double x;
    double y;
};

// (eqs. 34-36) latitude in degrees, elevation in metres
observer_geocentric_position observer_position(const sin_cos &latitude, double latitude_deg,
                                               double elevation_m) {
    // u, the reduced latitude, is only used through its sine and cosine.
    const double u_rad = std::atan(0.99664719 * std::tan(radians_from_degrees(latitude_deg)));
    return {std::cos(u_rad) + elevation_m / 6378140.0 * latitude.cos,               // (eq. 35)
            0.99664719 * std::sin(u_rad) + elevation_m / 6378140.0 * latitude.sin}; // (eq. 36)
}

struct topocentric_shift {
    double del_alpha;   // parallax in right ascension
    double delta_prime; // topocentric declination
};

// (eqs. 37-38)
topocentric_shift
right_ascension_parallax_and_topocentric_declination(const observer_geocentric_position &observer,
                                                     double xi, const sin_cos &h,
                                                     const sin_cos &delta) {
    const double sin_xi = sin_deg(xi);
    const double denominator = delta.cos - observer.x * sin_xi * h.cos;
    // Delta alpha in radians only for its cosine in eq. 38.
    const double del_alpha_rad = std::atan2(-observer.x * sin_xi * h.sin, denominator);
    const double delta_prime = atan2_deg(
        (delta.sin - observer.y * sin_xi) * std::cos(del_alpha_rad), denominator); // (eq. 38)
    return {degrees_from_radians(del_alpha_rad), delta_prime};                     // (eq. 37)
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

constexpr double sun_radius = 0.26667; // degrees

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
                                       double delta_prime) {
    return limit_degrees(
        atan2_deg(h_prime.sin, h_prime.cos * latitude.sin - tan_deg(delta_prime) * latitude.cos));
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
// Equation of time, sunrise, transit, sunset (report appendix A.1-A.2).

// (eq. A2) M, [0, 360)
double sun_mean_longitude(double jme) {
    return limit_degrees(
        280.4664567 +
        jme * (360007.6982779 +
               jme * (0.03032028 +
                      jme * (1.0 / 49931.0 + jme * (-1.0 / 15300.0 + jme * (-1.0 / 2000000.0))))));
}

// (eq. A1) E, minutes of time
double equation_of_time(double m, double alpha, double del_psi, const sin_cos &epsilon) {
    return limit_minutes(4.0 * (m - 0.0057183 - alpha + del_psi * epsilon.cos));
}

// (eq. A3) m0, fraction of a day, not limited
double approximate_sun_transit_time(double alpha_zero, double longitude, double nu) {
    return (alpha_zero - longitude - nu) / 360.0;
}

constexpr double no_event = -99999.0;

// (eq. A4) H0, [0, 180), or no_event when the sun stays above or below h0_prime all day
double sun_hour_angle_at_rise_set(const sin_cos &latitude, double delta_zero, double h0_prime) {
    const sin_cos delta_trig = sin_cos_deg(delta_zero);
    const double argument =
        (sin_deg(h0_prime) - latitude.sin * delta_trig.sin) / (latitude.cos * delta_trig.cos);
    if (std::fabs(argument) > 1.0) {
        return no_event;
    }
    return limit_degrees180(acos_deg(argument));
}

// (eqs. A9-A10) value at day fraction n, interpolated from the three values at 0 h TT of the
// day before, the day and the day after; a day-to-day jump of 2 or more (the right ascension
// passing 360) is folded into [0, 1).
double interpolated_sun_position(const double value[3], double n) {
    double a = value[1] - value[0];
    double b = value[2] - value[1];
    if (std::fabs(a) >= 2.0) {
        a = limit_zero2one(a);
    }
    if (std::fabs(b) >= 2.0) {
        b = limit_zero2one(b);
    }
    const double c = b - a;
    return value[1] + n * (a + b + c * n) / 2.0;
}

// (eq. A12) h, sun altitude at the event
double sun_altitude_at_event(const sin_cos &latitude, double delta_prime, double h_prime) {
    const sin_cos delta_trig = sin_cos_deg(delta_prime);
    return asin_deg(latitude.sin * delta_trig.sin +
                    latitude.cos * delta_trig.cos * cos_deg(h_prime));
}

// (eqs. A14-A15) R or S, fraction of the UT day
double sun_rise_or_set_time(double m, double h, double delta_prime, const sin_cos &latitude,
                            double h_prime, double h0_prime) {
    return m + (h - h0_prime) / (360.0 * cos_deg(delta_prime) * latitude.cos * sin_deg(h_prime));
}

struct rise_transit_set {
    double srha, ssha, sta;
    double suntransit, sunrise, sunset;
};

rise_transit_set sun_rise_transit_set(const spa_data &spa, const sin_cos &latitude,
                                      const sum_kernels &kernels) {
    // Sidereal time at 0 h UT of the local calendar date.
    const double jd_zero = julian_day(spa.year, spa.month, spa.day, 0, 0, 0.0, 0.0, 0.0);
    const double nu = geocentric_sun_position(jd_zero, spa.delta_t, kernels).nu;

    // Right ascension and declination at 0 h TT of the day before, the day, the day after.
    double alpha[3];
    double delta[3];
    for (int i = 0; i < 3; ++i) {
        const geocentric_sun sun = geocentric_sun_position(jd_zero + (i - 1), 0.0, kernels);
        alpha[i] = sun.alpha;
        delta[i] = sun.delta;
    }

    const double h0_prime = -(sun_radius + spa.atmos_refract);
    const double m_transit = approximate_sun_transit_time(alpha[1], spa.longitude, nu);
    const double h0 = sun_hour_angle_at_rise_set(latitude, delta[1], h0_prime);
    if (h0 < 0.0) {
        return {no_event, no_event, no_event, no_event, no_event, no_event};
    }

    // (eqs. A5-A7) day fractions of transit, rise, set, each in [0, 1)
    double m[3] = {m_transit, m_transit - h0 / 360.0, m_transit + h0 / 360.0};
    double h_prime[3];
    double h[3];
    double delta_prime[3];
    for (int i = 0; i < 3; ++i) {
        m[i] = limit_zero2one(m[i]);
        const double nu_event = nu + 360.985647 * m[i]; // (eq. A8)
        const double n = m[i] + spa.delta_t / 86400.0;  // (eq. A9 ff.)
        const double alpha_prime = interpolated_sun_position(alpha, n);
        delta_prime[i] = interpolated_sun_position(delta, n);
        h_prime[i] = limit_degrees180pm(nu_event + spa.longitude - alpha_prime); // (eq. A11)
        h[i] = sun_altitude_at_event(latitude, delta_prime[i], h_prime[i]);
    }

    const double transit = m[0] - h_prime[0] / 360.0; // (eq. A13)
    const double rise =
        sun_rise_or_set_time(m[1], h[1], delta_prime[1], latitude, h_prime[1], h0_prime);
    const double set =
        sun_rise_or_set_time(m[2], h[2], delta_prime[2], latitude, h_prime[2], h0_prime);
    return {h_prime[1],
            h_prime[2],
            h[0],
            day_fraction_to_local_hours(transit, spa.timezone),
            day_fraction_to_local_hours(rise, spa.timezone),
            day_fraction_to_local_hours(set, spa.timezone)};
}

} // namespace

// (eq. 4)
double julian_day(int year, int month, int day, int hour, int minute, double second,
                  double delta_ut1, double timezone) {
    const double day_decimal =
        day + (hour - timezone + (minute + (second + delta_ut1) / 60.0) / 60.0) / 24.0;
    if (month < 3) {
        month += 12;
        year -= 1;
    }
    // std::trunc rather than a cast to int: the integer parts, truncated toward zero,
    // without an int overflow for any year.
    double jd = std::trunc(365.25 * (year + 4716.0)) + std::trunc(30.6001 * (month + 1.0)) +
                day_decimal - 1524.5;
    if (jd > 2299160.0) {
        const double centuries = std::trunc(year / 100.0);
        jd += 2.0 - centuries + std::trunc(centuries / 4.0);
    }
    return jd;
}

int calculate_with(spa_data *spa, const sum_kernels &kernels) {
    const int rc = validate_inputs(*spa);
    if (rc != 0) {
        return rc;
    }

    const double jd = julian_day(spa->year, spa->month, spa->day, spa->hour, spa->minute,
                                 spa->second, spa->delta_ut1, spa->timezone);
    const geocentric_sun sun = geocentric_sun_position(jd, spa->delta_t, kernels);

    const sin_cos latitude = sin_cos_deg(spa->latitude);
    const double h = observer_hour_angle(sun.nu, spa->longitude, sun.alpha);
    const double xi = sun_equatorial_horizontal_parallax(sun.r);
    const observer_geocentric_position observer =
        observer_position(latitude, spa->latitude, spa->elevation);
    const topocentric_shift shift = right_ascension_parallax_and_topocentric_declination(
        observer, xi, sin_cos_deg(h), sin_cos_deg(sun.delta));
    const double alpha_prime = topocentric_right_ascension(sun.alpha, shift.del_alpha);
    const double h_prime = topocentric_local_hour_angle(h, shift.del_alpha);
    const sin_cos h_prime_trig = sin_cos_deg(h_prime);
    const double e0 =
        topocentric_elevation_angle(latitude, sin_cos_deg(shift.delta_prime), h_prime_trig);
    const double del_e =
        atmospheric_refraction_correction(spa->pressure, spa->temperature, spa->atmos_refract, e0);
    const double e = topocentric_elevation_angle_corrected(e0, del_e);
    const double zenith = topocentric_zenith_angle(e);
    const double azimuth_astro =
        topocentric_astronomers_azimuth(h_prime_trig, latitude, shift.delta_prime);

    spa->jd = jd;
    spa->jc = sun.jc;
    spa->jde = sun.jde;
    spa->jce = sun.jce;
    spa->jme = sun.jme;
    spa->l = sun.l;
    spa->b = sun.b;
    spa->r = sun.r;
    spa->theta = sun.theta;
    spa->beta = sun.beta;
    spa->x0 = sun.x[0];
    spa->x1 = sun.x[1];
    spa->x2 = sun.x[2];
    spa->x3 = sun.x[3];
    spa->x4 = sun.x[4];
    spa->del_psi = sun.del_psi;
    spa->del_epsilon = sun.del_epsilon;
    spa->epsilon0 = sun.epsilon0;
    spa->epsilon = sun.epsilon;
    spa->del_tau = sun.del_tau;
    spa->lamda = sun.lamda;
    spa->nu0 = sun.nu0;
    spa->nu = sun.nu;
    spa->alpha = sun.alpha;
    spa->delta = sun.delta;
    spa->h = h;
    spa->xi = xi;
    spa->del_alpha = shift.del_alpha;
    spa->delta_prime = shift.delta_prime;
    spa->alpha_prime = alpha_prime;
    spa->h_prime = h_prime;
    spa->e0 = e0;
    spa->del_e = del_e;
    spa->e = e;
    spa->zenith = zenith;
    spa->azimuth_astro = azimuth_astro;
    spa->azimuth = topocentric_azimuth(azimuth_astro);

    if (spa->function == SPA_ZA_INC || spa->function == SPA_ALL) {
        spa->incidence =
            surface_incidence_angle(zenith, azimuth_astro, spa->slope, spa->azm_rotation);
    }

    if (spa->function == SPA_ZA_RTS || spa->function == SPA_ALL) {
        spa->eot = equation_of_time(sun_mean_longitude(sun.jme), sun.alpha, sun.del_psi,
                                    sun.epsilon_trig);
        const rise_transit_set rts = sun_rise_transit_set(*spa, latitude, kernels);
        spa->srha = rts.srha;
        spa->ssha = rts.ssha;
        spa->sta = rts.sta;
        spa->suntransit = rts.suntransit;
        spa->sunrise = rts.sunrise;
        spa->sunset = rts.sunset;
    }
    return 0;
}

} // namespace qorv::libspa

extern "C" int spa_calculate(spa_data *spa) {
    return qorv::libspa::calculate_with(spa, qorv::libspa::library_kernels);
}
