#include "sun_events.h"

#include "spa.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

// How a day is searched. SPA is evaluated at the local day's start, middle and end; the
// geocentric hour angle and declination through those three records, as quadratics in time,
// with SPA's own topocentric formulas over them (eqs. 34-38, 41 of the algorithm), make a
// model of the day's elevation that is within about 1e-5 degrees of SPA's own and costs a
// few sines to evaluate. On the model:
//  - the elevation's extrema are bracketed between the instants where the hour angle is 90
//    or 270 degrees (each half-period holds at most one) and located;
//  - between two neighbouring extrema (or an extremum and the day's start or end) the
//    elevation is monotonic, so each threshold is crossed there at most once, and it is
//    crossed exactly when it lies between the elevations at the two ends. Those are SPA's own
//    at the day's start and end, and the model's at an extremum, unless the model is within
//    model_margin of the threshold there, where SPA decides;
//  - the crossing is found on the model, and then by Newton steps on SPA's elevation itself,
//    with the model's rate and never outside its bracket, until SPA's elevation at the
//    instant returned is within accepted_seconds of motion (or accepted_degrees) of the
//    threshold.
// Solar noon is the same search on the topocentric hour angle, which only increases.

namespace qorv::series {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double radians_per_degree = pi / 180.0;
constexpr double no_instant = std::numeric_limits<double>::quiet_NaN();

// The sun's apparent radius in SPA's altitude of sunrise and sunset, degrees.
constexpr double sun_radius = 0.26667;
// The elevations of the sun's centre at the twilights: civil, nautical, astronomical
// (degrees). The horizon is threshold 0.
constexpr double twilight_elevations[] = {-6.0, -12.0, -18.0};
static_assert(std::size(twilight_elevations) + 1 == event_thresholds);

// An instant is returned as a root when SPA's elevation (or hour angle) there is within what
// the sun covers in accepted_seconds, or within accepted_degrees.
constexpr double accepted_seconds = 1e-3;
constexpr double accepted_degrees = 1e-7;
// The model's crossings are found to this, its extrema to this (seconds).
constexpr double model_root_seconds = 1e-4;
constexpr double extremum_seconds = 0.5;
// Where the model's elevation at an extremum is nearer than this to a threshold (degrees),
// SPA's elevation there says on which side of it the extremum is.
constexpr double model_margin = 0.02;
// Bounds of monotonic stretches in a local day of at most longest_local_day: its start and
// end and at most six extrema, with room to spare.
constexpr int most_bounds = 16;
// The sun's mean motion in hour angle, degrees a second (for unwrapping only).
constexpr double mean_hour_angle_rate = 360.0 / 86400.0;
// The bracket around the model's transit in which SPA's is sought, seconds (7.5 degrees).
constexpr double transit_bracket = 1800.0;

// SPA at the instants of day i, as sun_positions evaluates them: the record of the instant's
// UTC fields at timezone 0 with the point's site inputs.
class day_sun {
  public:
    day_sun(const site_inputs &site, std::size_t i) : site_(site), i_(i) {}

    // False (and the code kept) when SPA refuses the record.
    bool at(double t, spa_data &spa) {
        fill_record_inputs(site_, i_, t, 0.0, spa);
        spa.function = SPA_ZA;
        code_ = spa_calculate(&spa);
        return code_ == 0;
    }
    int code() const { return code_; }

  private:
    const site_inputs &site_;
    std::size_t i_;
    int code_ = 0;
};

// The nearest value + 360 k to `near`, degrees.
double unwrapped(double value, double near) {
    return value + 360.0 * std::round((near - value) / 360.0);
}

// The day's sun between three SPA records at the start, middle and end of the day.
class day_model {
  public:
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
                bounds[count++] =
                    root_between(rate_of_sine, quarters[q - 1], before, quarters[q], after);
            }
            before = after;
        }
        bounds[count++] = end;
        return count;
    }

  private:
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

    // The root of f in (p, q), where f(p) and f(q) have opposite signs, within extremum_seconds:
    // regula falsi with the Illinois modification.
    template <class F>
    static double root_between(const F &f, double p, double fp, double q, double fq) {
        int kept = 0; // the end that stayed at the last step: -1 p, +1 q
        for (int step = 0; step < 100 && q - p > extremum_seconds; ++step) {
            double r = (p * fq - q * fp) / (fq - fp);
            if (!(r > p && r < q)) {
                r = p + 0.5 * (q - p);
            }
            const double fr = f(r);
            if (fr == 0.0) {
                return r;
            }
            if ((fr > 0.0) == (fq > 0.0)) {
                q = r;
                fq = fr;
                if (kept == -1) {
                    fp *= 0.5;
                }
                kept = -1;
            } else {
                p = r;
                fp = fr;
                if (kept == 1) {
                    fq *= 0.5;
                }
                kept = 1;
            }
        }
        return p + 0.5 * (q - p);
    }

    double middle_;
    quadratic hour_angle_{}, declination_{}; // radians
    double sin_latitude_ = 0.0, cos_latitude_ = 1.0;
    double x_sin_xi_ = 0.0, y_sin_xi_ = 0.0;
};

// What a step of a bracketed search learns at an instant: the residual (negative before the
// root, positive after it), its rate, and whether the instant is close enough to return.
struct probe {
    double residual;
    double rate;
    bool close;
};

// Newton's steps from t for the root in [lo, hi] of a function that is negative before the
// root and positive after it; a step that would leave the bracket (which each probe narrows)
// bisects instead. Returns the last instant probed.
template <class Probe> double bracketed_root(double lo, double hi, double t, const Probe &at) {
    t = std::clamp(t, lo, hi);
    for (int step = 0; step < 100; ++step) {
        const probe p = at(t);
        if (p.close) {
            return t;
        }
        if (p.residual > 0.0) {
            hi = t;
        } else {
            lo = t;
        }
        double next = t - p.residual / p.rate;
        if (!(next > lo && next < hi)) {
            next = lo + 0.5 * (hi - lo);
        }
        if (!(next > lo && next < hi)) { // the bracket is down to neighbouring doubles
            return t;
        }
        t = next;
    }
    return t;
}

// The search of one local day.
class day_search {
  public:
    day_search(const sun_event_inputs &in, std::size_t i) : in_(in), i_(i), sun_(in.site, i) {}

    // Writes day i's columns; false (with the error offered) for a bad point.
    bool run(const sun_event_outputs &out, first_point_error &error) {
        const double start = in_.day_start[i_];
        const double end = in_.day_end[i_];
        if (!std::isfinite(start) || !std::isfinite(end)) {
            error.offer({i_, not_finite_time, record_});
            return false;
        }
        if (!(end - start >= 0.0 && end - start <= longest_local_day)) {
            error.offer({i_, invalid_local_day, record_, (end - start) / 3600.0});
            return false;
        }
        spa_data first{}, middle{}, last{};
        if (!sun_.at(start, first)) {
            return refused(first, error);
        }
        const double horizon =
            in_.horizon.present() ? in_.horizon[i_] : -(sun_radius + in_.site.atmos_refract[i_]);
        if (!(horizon >= -90.0 && horizon <= 90.0)) {
            error.offer({i_, invalid_horizon, first, horizon});
            return false;
        }
        elevations_[0] = horizon;
        std::copy(std::begin(twilight_elevations), std::end(twilight_elevations), elevations_ + 1);
        for (const auto &threshold : out.crossings) {
            for (double *column : threshold) {
                column[i_] = no_instant;
            }
        }
        out.solar_noon[i_] = no_instant;
        out.noon_elevation[i_] = no_instant;
        const bool up_at_start = first.e0 > horizon;
        if (end == start) { // a local day that the zone skips
            out.day_length[i_] = 0.0;
            out.polar[i_] = up_at_start ? 1 : -1;
            return true;
        }
        const double half = 0.5 * (end - start);
        if (!sun_.at(start + half, middle)) {
            return refused(middle, error);
        }
        if (!sun_.at(end, last)) {
            return refused(last, error);
        }
        const day_model model(first, middle, last, start + half, half, in_.site.latitude[i_],
                              in_.site.elevation[i_]);

        // The monotonic stretches and the elevation at their bounds.
        double bounds[most_bounds];
        double bound_elevation[most_bounds];
        const int count = model.monotone_bounds(start, end, bounds);
        bound_elevation[0] = first.e0;
        bound_elevation[count - 1] = last.e0;
        for (int b = 1; b < count - 1; ++b) {
            bound_elevation[b] = model.elevation_degrees(bounds[b]);
            if (near_a_threshold(bound_elevation[b])) {
                if (!sun_.at(bounds[b], record_)) {
                    return refused(record_, error);
                }
                bound_elevation[b] = record_.e0;
            }
        }

        // The crossings: every one of the horizon (for the day length), the first up and the
        // first down of each twilight.
        double found[event_thresholds][2];
        for (auto &threshold : found) {
            std::fill(std::begin(threshold), std::end(threshold), no_instant);
        }
        double day_length = 0.0;
        double since = start;
        bool above = up_at_start;
        int horizon_crossings = 0;
        for (int j = 0; j < event_thresholds; ++j) {
            const double elevation = elevations_[j];
            for (int b = 0; b + 1 < count; ++b) {
                const bool before = bound_elevation[b] > elevation;
                const bool after = bound_elevation[b + 1] > elevation;
                double &first_of_kind = found[j][after ? rising : setting];
                if (before == after || (j > 0 && !std::isnan(first_of_kind))) {
                    continue;
                }
                double at = 0.0;
                if (!crossing(model, bounds[b], bounds[b + 1], elevation, after, at)) {
                    return refused(record_, error);
                }
                // A root within the accepted tolerance before the next midnight may have been
                // accepted at it: it is the last instant of this day.
                at = std::min(at, last_instant(end));
                if (std::isnan(first_of_kind)) {
                    first_of_kind = at;
                }
                if (j == 0) {
                    ++horizon_crossings;
                    if (above) {
                        day_length += at - since;
                    }
                    above = after;
                    since = at;
                }
            }
        }
        if (above) {
            day_length += end - since;
        }
        for (int j = 0; j < event_thresholds; ++j) {
            for (const int direction : {rising, setting}) {
                out.crossings[j][direction][i_] = found[j][direction];
            }
        }
        out.day_length[i_] = day_length;
        out.polar[i_] = horizon_crossings > 0 ? 0 : (up_at_start ? 1 : -1);

        // The first upper transit in [start, end).
        const double transit =
            360.0 * std::ceil(model.topocentric_hour_angle(start) / 360.0); // degrees
        if (transit < model.topocentric_hour_angle(end)) {
            const double guess = model.time_of_topocentric_hour_angle(transit);
            const double lo = std::max(start, guess - transit_bracket);
            const double hi = std::min(end, guess + transit_bracket);
            bool ok = true;
            double at = bracketed_root(lo, hi, guess, [&](double t) {
                if (!sun_.at(t, record_)) {
                    ok = false;
                    return probe{0.0, 1.0, true};
                }
                const double rate = model.topocentric_hour_angle_rate(t);
                const double residual = std::remainder(record_.h_prime, 360.0);
                return probe{residual, rate, accepted(residual, rate)};
            });
            if (!ok) {
                return refused(record_, error);
            }
            if (at >= end) { // as for a crossing; and noon_elevation is SPA's at that instant
                at = last_instant(end);
                if (!sun_.at(at, record_)) {
                    return refused(record_, error);
                }
            }
            out.solar_noon[i_] = at;
            out.noon_elevation[i_] = 90.0 - record_.zenith; // record_ is the one at `at`
        }
        return true;
    }

  private:
    // The last instant before the next local midnight.
    static double last_instant(double end) {
        return std::nextafter(end, -std::numeric_limits<double>::infinity());
    }

    static bool accepted(double residual, double rate) {
        return std::fabs(residual) <=
               std::max(accepted_seconds * std::fabs(rate), accepted_degrees);
    }

    bool near_a_threshold(double elevation) const {
        return std::any_of(std::begin(elevations_), std::end(elevations_), [elevation](double h) {
            return std::fabs(elevation - h) < model_margin;
        });
    }

    bool refused(const spa_data &record, first_point_error &error) const {
        error.offer({i_, sun_.code(), record});
        return false;
    }

    // The instant in [lo, hi] where SPA's elevation crosses `elevation` degrees, upwards if
    // `rising`, given that it is on either side of it at lo and hi and monotonic between.
    // False when SPA refuses a record on the way (record_ is then that record).
    bool crossing(const day_model &model, double lo, double hi, double elevation, bool rising,
                  double &at) {
        const double sign = rising ? 1.0 : -1.0;
        const double target = std::sin(elevation * radians_per_degree);
        const double on_model =
            bracketed_root(lo, hi, model.crossing_guess(lo, hi, elevation, rising), [&](double t) {
                double sine = 0.0, sine_rate = 0.0;
                model.elevation_sine(t, sine, sine_rate);
                const double residual = sign * (sine - target);
                return probe{residual, sign * sine_rate,
                             std::fabs(residual) <= model_root_seconds * std::fabs(sine_rate)};
            });
        bool ok = true;
        at = bracketed_root(lo, hi, on_model, [&](double t) {
            if (!sun_.at(t, record_)) {
                ok = false;
                return probe{0.0, 1.0, true};
            }
            const double residual = sign * (record_.e0 - elevation);
            const double rate = sign * model.elevation_rate(t);
            return probe{residual, rate, accepted(residual, rate)};
        });
        return ok;
    }

    const sun_event_inputs &in_;
    std::size_t i_;
    day_sun sun_;
    spa_data record_{};
    double elevations_[event_thresholds] = {};
};

} // namespace

run_options sun_event_run_options() {
    run_options options;
    options.block = 8;
    options.per_thread = 64;
    return options;
}

series_outcome sun_events(std::size_t count, const sun_event_inputs &in,
                          const sun_event_outputs &out, const run_options &options) {
    first_point_error error;
    const bool completed =
        run_blocks(count, options, [&](std::size_t begin, std::size_t end, unsigned) {
            for (std::size_t i = begin; i < end; ++i) {
                day_search day(in, i);
                if (!day.run(out, error)) {
                    return false;
                }
            }
            return true;
        });
    return {completed, error.take()};
}

} // namespace qorv::series
