// The model of a local day's sun that the search of its events runs on. SPA is evaluated at the
// day's start, middle and end; the geocentric hour angle and declination through those three
// records, as quadratics in time, with SPA's own topocentric formulas over them (eqs. 34-38, 41
// of the algorithm), give the day's elevation within about 1e-5 degrees of SPA's own, at the
// cost of a few sines. The elevation's extrema are bracketed between the instants where the
// hour angle is 90 or 270 degrees (each half-period holds at most one) and located.
#pragma once

#include "root_search.h"

#include "spa.h"

#include <algorithm>
#include <cmath>

namespace qorv::series {

inline constexpr double pi = 3.14159265358979323846;
inline constexpr double radians_per_degree = pi / 180.0;

// The day's sun between three SPA records at the start, middle and end of the day.
class day_model {
  public:
    // Bounds of monotonic stretches in a local day of at most longest_local_day: its start and
    // end and at most six extrema, with room to spare.
    static constexpr int most_bounds = 16;

    day_model(const spa_data &first, const spa_data &middle, const spa_data &last, double middle_t,
              double half, double latitude_deg, double elevation_m)
        : middle_(middle_t) {
        // Hour angles continuous across the day, degrees.
        const double h1 = middle.h;
        const double h0 = unwrapped(first.h, h1 - mean_hour_angle_rate * half);
        const double h2 = unwrapped(last.h, h1 + mean_hour_angle_rate * half);
        fit(h0 * radians_per_degree, h1 * radians_per_degree, h2 * radians_per_degree, half,
            hour_angle_);
        fit(first.delta * radians_per_degree, middle.delta * radians_per_degree,
            last.delta * radians_per_degree, half, declination_);
        // (eqs. 34-36) the observer's geocentric position, (eq. 33) the parallax
        const double latitude = latitude_deg * radians_per_degree;
        sin_latitude_ = std::sin(latitude);
        cos_latitude_ = std::cos(latitude);
        const double u = std::atan(0.99664719 * std::tan(latitude));
        const double sin_xi = std::sin(middle.xi * radians_per_degree);
        x_sin_xi_ = (std::cos(u) + elevation_m / 6378140.0 * cos_latitude_) * sin_xi;
        y_sin_xi_ = (0.99664719 * std::sin(u) + elevation_m / 6378140.0 * sin_latitude_) * sin_xi;
    }

    // The geocentric hour angle, radians (continuous), and its rate per second.
    double hour_angle(double t) const { return value(hour_angle_, t - middle_); }
    double declination(double t) const { return value(declination_, t - middle_); }

    // The instant at which the geocentric hour angle is h (radians).
    double time_of_hour_angle(double h) const {
        const quadratic &q = hour_angle_;
        double tau = (h - q.c0) / q.c1;
        for (int step = 0; step < 2; ++step) {
            tau -= (value(q, tau) - h) / rate(q, tau);
        }
        return middle_ + tau;
    }

    // The sine of the topocentric elevation without refraction and its rate per second.
    void elevation_sine(double t, double &sine, double &sine_rate) const {
        const double tau = t - middle_;
        const double delta = value(declination_, tau), delta_rate = rate(declination_, tau);
        const double h = value(hour_angle_, tau), h_rate = rate(hour_angle_, tau);
        const double sin_delta = std::sin(delta), cos_delta = std::cos(delta);
        const double sin_h = std::sin(h), cos_h = std::cos(h);
        // The topocentric direction of the sun (unnormalised) in the frame of the meridian,
        // and its rate: the geocentric one less the observer's position.
        const double vx = cos_delta * cos_h - x_sin_xi_, vy = -cos_delta * sin_h,
                     vz = sin_delta - y_sin_xi_;
        const double dvx = -sin_delta * cos_h * delta_rate - cos_delta * sin_h * h_rate;
        const double dvy = sin_delta * sin_h * delta_rate - cos_delta * cos_h * h_rate;
        const double dvz = cos_delta * delta_rate;
        const double norm = std::sqrt(vx * vx + vy * vy + vz * vz);
        const double norm_rate = (vx * dvx + vy * dvy + vz * dvz) / norm;
        sine = (cos_latitude_ * vx + sin_latitude_ * vz) / norm;
        sine_rate = (cos_latitude_ * dvx + sin_latitude_ * dvz - sine * norm_rate) / norm;
    }

    double elevation_degrees(double t) const {
        double sine = 0.0, sine_rate = 0.0;
        elevation_sine(t, sine, sine_rate);
        return std::asin(std::clamp(sine, -1.0, 1.0)) / radians_per_degree;
    }

    // The rate of the elevation (degrees a second) at t.
    double elevation_rate(double t) const {
        double sine = 0.0, sine_rate = 0.0;
        elevation_sine(t, sine, sine_rate);
        const double cosine = std::sqrt(std::max(0.0, 1.0 - sine * sine));
        return sine_rate / cosine / radians_per_degree;
    }

    // (eqs. 37, 41) The topocentric hour angle, degrees (continuous), and its rate.
    double topocentric_hour_angle(double t) const {
        const double tau = t - middle_;
        const double h = value(hour_angle_, tau), delta = value(declination_, tau);
        const double del_alpha =
            std::atan2(-x_sin_xi_ * std::sin(h), std::cos(delta) - x_sin_xi_ * std::cos(h));
        return (h - del_alpha) / radians_per_degree;
    }
    double topocentric_hour_angle_rate(double t) const {
        return rate(hour_angle_, t - middle_) / radians_per_degree;
    }

    // The instant at which the topocentric hour angle is h (degrees).
    double time_of_topocentric_hour_angle(double h) const {
        double t = time_of_hour_angle(h * radians_per_degree);
        for (int step = 0; step < 2; ++step) {
            t -= (topocentric_hour_angle(t) - h) / topocentric_hour_angle_rate(t);
        }
        return t;
    }

    // A first guess at the instant in [lo, hi] where the elevation crosses `elevation`
    // (degrees): the geocentric hour angle of that elevation at the declination of the
    // stretch's middle, or the middle.
    double crossing_guess(double lo, double hi, double elevation, bool rising) const {
        const double middle = lo + 0.5 * (hi - lo);
        const double delta = declination(middle);
        const double cos_h0 =
            (std::sin(elevation * radians_per_degree) - sin_latitude_ * std::sin(delta)) /
            (cos_latitude_ * std::cos(delta));
        if (!(std::fabs(cos_h0) <= 1.0)) {
            return middle;
        }
        const double h0 = rising ? -std::acos(cos_h0) : std::acos(cos_h0);
        const double h = h0 + 2.0 * pi * std::ceil((hour_angle(lo) - h0) / (2.0 * pi));
        if (h > hour_angle(hi)) {
            return middle;
        }
        return std::clamp(time_of_hour_angle(h), lo, hi);
    }

    // The bounds of the monotonic stretches of the elevation in [start, end]: start, the
    // extrema in between in increasing order, end. Returns their number.
    int monotone_bounds(double start, double end, double *bounds) const {
        // The instants where the hour angle is 90 or 270 degrees, with start and end.
        double quarters[most_bounds];
        int n = 0;
        quarters[n++] = start;
        const double first = std::floor((hour_angle(start) - pi / 2) / pi) + 1.0;
        for (double k = first; n < most_bounds - 1; ++k) {
            const double t = time_of_hour_angle(pi / 2 + k * pi);
            if (!(t < end)) {
                break;
            }
            if (t > quarters[n - 1]) {
                quarters[n++] = t;
            }
        }
        quarters[n++] = end;
        const auto rate_of_sine = [this](double t) {
            double sine = 0.0, sine_rate = 0.0;
            elevation_sine(t, sine, sine_rate);
            return sine_rate;
        };
        int count = 0;
        bounds[count++] = start;
        double before = rate_of_sine(quarters[0]);
        for (int q = 1; q < n; ++q) {
            const double after = rate_of_sine(quarters[q]);
            if ((before > 0.0 && after < 0.0) || (before < 0.0 && after > 0.0)) {
                bounds[count++] = root_between(rate_of_sine, quarters[q - 1], before, quarters[q],
                                               after, extremum_seconds);
            }
            before = after;
        }
        bounds[count++] = end;
        return count;
    }

  private:
    // The nearest value + 360 k to `near`, degrees.
    static double unwrapped(double value, double near) {
        return value + 360.0 * std::round((near - value) / 360.0);
    }

    // c0 + c1 tau + c2 tau^2, tau in seconds from the middle of the day
    struct quadratic {
        double c0, c1, c2;
    };
    // Through y0, y1, y2 at tau = -half, 0, half.
    static void fit(double y0, double y1, double y2, double half, quadratic &q) {
        q.c0 = y1;
        q.c1 = half > 0.0 ? (y2 - y0) / (2.0 * half) : 0.0;
        q.c2 = half > 0.0 ? (y2 - 2.0 * y1 + y0) / (2.0 * half * half) : 0.0;
    }
    static double value(const quadratic &q, double tau) {
        return q.c0 + tau * (q.c1 + tau * q.c2);
    }
    static double rate(const quadratic &q, double tau) { return q.c1 + 2.0 * q.c2 * tau; }

    // The sun's mean motion in hour angle, degrees a second (for unwrapping only).
    static constexpr double mean_hour_angle_rate = 360.0 / 86400.0;
    // The elevation's extrema are located to this, seconds.
    static constexpr double extremum_seconds = 0.5;

    double middle_;
    quadratic hour_angle_{}, declination_{}; // radians
    double sin_latitude_ = 0.0, cos_latitude_ = 1.0;
    double x_sin_xi_ = 0.0, y_sin_xi_ = 0.0;
};

} // namespace qorv::series
