// Sunrise, transit and sunset (report appendix A.2); equation numbers are the report's.
#include "rise_transit_set.h"

#include <cmath>

namespace qorv::libspa {
namespace {

double day_fraction_to_local_hours(double day_fraction, double timezone_hours) {
    return 24.0 * limit_zero2one(day_fraction + timezone_hours / 24.0);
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

} // namespace

rise_transit_set sun_rise_transit_set(const spa_data &spa, const sin_cos &latitude,
                                      const sun_on_date &sun) {
    const double h0_prime = -(sun_radius + spa.atmos_refract);
    const double m_transit = approximate_sun_transit_time(sun.alpha[1], spa.longitude, sun.nu);
    const double h0 = sun_hour_angle_at_rise_set(latitude, sun.delta[1], h0_prime);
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
        const double nu_event = sun.nu + 360.985647 * m[i]; // (eq. A8)
        const double n = m[i] + spa.delta_t / 86400.0;      // (eq. A9 ff.)
        const double alpha_prime = interpolated_sun_position(sun.alpha, n);
        delta_prime[i] = interpolated_sun_position(sun.delta, n);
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

} // namespace qorv::libspa
