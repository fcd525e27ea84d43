// Sunrise, transit and sunset (report appendix A.2); equation numbers are the report's.
#include "rise_transit_set.h"

#include <cmath>
#include <limits>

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

// The sun at the day fraction m of an event, in [0, 1) (eqs. A8-A12).
struct sun_at_event {
    double h_prime, h, delta_prime; // degrees
};

sun_at_event sun_at(const spa_data &spa, const sin_cos &latitude, const sun_on_date &sun,
                    double m) {
    const double nu_event = sun.nu + 360.985647 * m; // (eq. A8)
    const double n = m + spa.delta_t / 86400.0;      // (eq. A9 ff.)
    const double alpha_prime = interpolated_sun_position(sun.alpha, n);
    sun_at_event at;
    at.delta_prime = interpolated_sun_position(sun.delta, n);
    at.h_prime = limit_degrees180pm(nu_event + spa.longitude - alpha_prime); // (eq. A11)
    at.h = sun_altitude_at_event(latitude, at.delta_prime, at.h_prime);
    return at;
}

// (eq. A13) T, fraction of the UT day
double sun_transit_time(double m, const sun_at_event &at) { return m - at.h_prime / 360.0; }

// (eqs. A14-A15) R or S, fraction of the UT day
double sun_rise_or_set_time(double m, const sun_at_event &at, const sin_cos &latitude,
                            double h0_prime) {
    return m + (at.h - h0_prime) /
                   (360.0 * cos_deg(at.delta_prime) * latitude.cos * sin_deg(at.h_prime));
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

    // (eqs. A5-A7) day fractions of transit, rise, set, each limited to [0, 1)
    const double m[3] = {limit_zero2one(m_transit), limit_zero2one(m_transit - h0 / 360.0),
                         limit_zero2one(m_transit + h0 / 360.0)};
    const sun_at_event transit = sun_at(spa, latitude, sun, m[0]);
    const sun_at_event rise = sun_at(spa, latitude, sun, m[1]);
    const sun_at_event set = sun_at(spa, latitude, sun, m[2]);
    return {rise.h_prime,
            set.h_prime,
            transit.h,
            day_fraction_to_local_hours(sun_transit_time(m[0], transit), spa.timezone),
            day_fraction_to_local_hours(sun_rise_or_set_time(m[1], rise, latitude, h0_prime),
                                        spa.timezone),
            day_fraction_to_local_hours(sun_rise_or_set_time(m[2], set, latitude, h0_prime),
                                        spa.timezone)};
}

ut_day_events sun_ut_day_events(const spa_data &spa, const sin_cos &latitude,
                                const sun_on_date &sun, double h0_prime) {
    const double m_transit =
        limit_zero2one(approximate_sun_transit_time(sun.alpha[1], spa.longitude, sun.nu));
    ut_day_events events;
    events.transit = sun_transit_time(m_transit, sun_at(spa, latitude, sun, m_transit));
    const double h0 = sun_hour_angle_at_rise_set(latitude, sun.delta[1], h0_prime);
    if (h0 < 0.0) {
        events.sunrise = events.sunset = std::numeric_limits<double>::quiet_NaN();
        return events;
    }
    // Rise and set about the limited transit: before the UT day, or after it.
    const double m_rise = m_transit - h0 / 360.0;
    const double m_set = m_transit + h0 / 360.0;
    const double rise_m = limit_zero2one(m_rise);
    const double set_m = limit_zero2one(m_set);
    events.sunrise =
        sun_rise_or_set_time(rise_m, sun_at(spa, latitude, sun, rise_m), latitude, h0_prime) -
        (m_rise < 0.0 ? 1.0 : 0.0);
    events.sunset =
        sun_rise_or_set_time(set_m, sun_at(spa, latitude, sun, set_m), latitude, h0_prime) +
        (m_set >= 1.0 ? 1.0 : 0.0);
    return events;
}

} // namespace qorv::libspa
