#include "sun_events.h"

#include "day_model.h"
#include "root_search.h"
#include "sunrise_elevation.h"

#include "spa.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

// How a day is searched, on its model (day_model.h) and on SPA:
//  - between two neighbouring extrema of the model's elevation (or an extremum and the day's
//    start or end) the elevation is monotonic, so each threshold is crossed there at most
//    once, and it is crossed exactly when it lies between the elevations at the two ends.
//    Those are SPA's own at the day's start and end, and the model's at an extremum, unless
//    the model is within model_margin of the threshold there, where SPA decides;
//  - the crossing is found on the model, and then by Newton steps on SPA's elevation itself,
//    with the model's rate and never outside its bracket, until SPA's elevation at the
//    instant returned is within accepted_seconds of motion (or accepted_degrees) of the
//    threshold.
// Solar noon is the same search on the topocentric hour angle, which only increases.

namespace qorv::series {

namespace {

constexpr double no_instant = std::numeric_limits<double>::quiet_NaN();

// The elevations of the sun's centre at the twilights: civil, nautical, astronomical
// (degrees). The horizon is threshold 0.
constexpr double twilight_elevations[] = {-6.0, -12.0, -18.0};
static_assert(std::size(twilight_elevations) + 1 == event_thresholds);

// An instant is returned as a root when SPA's elevation (or hour angle) there is within what
// the sun covers in accepted_seconds, or within accepted_degrees.
constexpr double accepted_seconds = 1e-3;
constexpr double accepted_degrees = 1e-7;
// The model's crossings are found to this (seconds).
constexpr double model_root_seconds = 1e-4;
// Where the model's elevation at an extremum is nearer than this to a threshold (degrees),
// SPA's elevation there says on which side of it the extremum is.
constexpr double model_margin = 0.02;
// The bracket around the model's transit in which SPA's is sought, seconds (7.5 degrees).
constexpr double transit_bracket = 1800.0;

// One local day to search: the point's index in the outputs, its day, and the elements of
// the inputs that are its own: `date` of delta_ut1 and delta_t, `site` of the others and of
// the horizon. In a series of days all three indices are the point's.
struct day_point {
    std::size_t index, date, site;
    double start, end; // the local day
};

// SPA at the instants of a day, as sun_positions evaluates them: the record of the instant's
// UTC fields at timezone 0 with the point's time and site inputs.
class day_sun {
  public:
    day_sun(const site_inputs &site, const day_point &point) : site_(site), point_(point) {}

    // False (and the code kept) when SPA refuses the record.
    bool at(double t, spa_data &spa) {
        fill_time_inputs(site_, point_.date, t, 0.0, spa);
        fill_site_inputs(site_, point_.site, spa);
        spa.function = SPA_ZA;
        code_ = spa_calculate(&spa);
        return code_ == 0;
    }
    int code() const { return code_; }

  private:
    const site_inputs &site_;
    const day_point &point_;
    int code_ = 0;
};

// The monotonic stretches of a day's elevation: the bounds (the day's start, the extrema in
// increasing order, its end) and the elevation at each.
struct stretches {
    double bounds[day_model::most_bounds];
    double elevation[day_model::most_bounds];
    int count;
};

// The search of one local day. Each step returns false (with the error offered) for a bad
// point.
class day_search {
  public:
    day_search(const site_inputs &site, const column &horizon, const day_point &point)
        : site_(site), horizon_(horizon), point_(point), i_(point.index), sun_(site, point_),
          start_(point.start), end_(point.end) {}

    // Writes day i's columns.
    bool run(const sun_event_outputs &out, first_point_error &error) {
        spa_data first{};
        if (!checked(first, error)) {
            return false;
        }
        for (const auto &threshold : out.crossings) {
            for (double *column : threshold) {
                column[i_] = no_instant;
            }
        }
        out.solar_noon[i_] = no_instant;
        out.noon_elevation[i_] = no_instant;
        const bool up_at_start = first.e0 > elevations_[0];
        if (end_ == start_) { // a local day that the zone skips
            out.day_length[i_] = 0.0;
            out.polar[i_] = up_at_start ? 1 : -1;
            return true;
        }
        spa_data middle{}, last{};
        const double half = 0.5 * (end_ - start_);
        if (!sun_.at(start_ + half, middle)) {
            return refused(middle, error);
        }
        if (!sun_.at(end_, last)) {
            return refused(last, error);
        }
        const day_model model(first, middle, last, start_ + half, half,
                              site_.latitude[point_.site], site_.elevation[point_.site]);
        stretches day{};
        return stretches_of(model, first, last, day, error) &&
               crossings(model, day, up_at_start, out, error) && transit(model, out, error);
    }

  private:
    // The day's bounds, SPA at its start (`first`) and its horizon, which is threshold 0.
    bool checked(spa_data &first, first_point_error &error) {
        if (!std::isfinite(start_) || !std::isfinite(end_)) {
            error.offer({i_, not_finite_time, record_});
            return false;
        }
        if (!(end_ - start_ >= 0.0 && end_ - start_ <= longest_local_day)) {
            error.offer({i_, invalid_local_day, record_, (end_ - start_) / 3600.0});
            return false;
        }
        if (!sun_.at(start_, first)) {
            return refused(first, error);
        }
        const double horizon = horizon_.present()
                                   ? horizon_[point_.site]
                                   : sunrise_elevation(site_.atmos_refract[point_.site]);
        if (!(horizon >= -90.0 && horizon <= 90.0)) {
            error.offer({i_, invalid_horizon, first, horizon});
            return false;
        }
        elevations_[0] = horizon;
        std::copy(std::begin(twilight_elevations), std::end(twilight_elevations), elevations_ + 1);
        return true;
    }

    // The monotonic stretches of the model's elevation, and the elevation at their bounds:
    // SPA's at the day's start and end (`first` and `last`), and where the model's at an
    // extremum is near a threshold.
    bool stretches_of(const day_model &model, const spa_data &first, const spa_data &last,
                      stretches &day, first_point_error &error) {
        const int count = model.monotone_bounds(start_, end_, day.bounds);
        day.count = count;
        day.elevation[0] = first.e0;
        day.elevation[count - 1] = last.e0;
        for (int b = 1; b < count - 1; ++b) {
            day.elevation[b] = model.elevation_degrees(day.bounds[b]);
            if (near_a_threshold(day.elevation[b])) {
                if (!sun_.at(day.bounds[b], record_)) {
                    return refused(record_, error);
                }
                day.elevation[b] = record_.e0;
            }
        }
        return true;
    }

    // The crossings: every one of the horizon (for the day length and the polar case), the
    // first up and the first down of each twilight.
    bool crossings(const day_model &model, const stretches &day, bool up_at_start,
                   const sun_event_outputs &out, first_point_error &error) {
        double found[event_thresholds][2];
        for (auto &threshold : found) {
            std::fill(std::begin(threshold), std::end(threshold), no_instant);
        }
        double day_length = 0.0;
        double since = start_;
        bool above = up_at_start;
        int horizon_crossings = 0;
        for (int j = 0; j < event_thresholds; ++j) {
            const double elevation = elevations_[j];
            for (int b = 0; b + 1 < day.count; ++b) {
                const bool before = day.elevation[b] > elevation;
                const bool after = day.elevation[b + 1] > elevation;
                double &first_of_kind = found[j][after ? upward : downward];
                if (before == after || (j > 0 && !std::isnan(first_of_kind))) {
                    continue;
                }
                double at = 0.0;
                if (!crossing(model, day.bounds[b], day.bounds[b + 1], elevation, after, at)) {
                    return refused(record_, error);
                }
                // A root within the accepted tolerance before the next midnight may have been
                // accepted at it: it is the last instant of this day.
                at = std::min(at, last_instant(end_));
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
            day_length += end_ - since;
        }
        for (int j = 0; j < event_thresholds; ++j) {
            for (const int direction : {upward, downward}) {
                out.crossings[j][direction][i_] = found[j][direction];
            }
        }
        out.day_length[i_] = day_length;
        out.polar[i_] = horizon_crossings > 0 ? 0 : (up_at_start ? 1 : -1);
        return true;
    }

    // The first upper transit in [start, end), if the day has one: solar noon and the
    // elevation then.
    bool transit(const day_model &model, const sun_event_outputs &out, first_point_error &error) {
        const double transit =
            360.0 * std::ceil(model.topocentric_hour_angle(start_) / 360.0); // degrees
        if (!(transit < model.topocentric_hour_angle(end_))) {
            return true;
        }
        const double guess = model.time_of_topocentric_hour_angle(transit);
        const double lo = std::max(start_, guess - transit_bracket);
        const double hi = std::min(end_, guess + transit_bracket);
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
        if (at >= end_) { // as for a crossing; and noon_elevation is SPA's at that instant
            at = last_instant(end_);
            if (!sun_.at(at, record_)) {
                return refused(record_, error);
            }
        }
        out.solar_noon[i_] = at;
        out.noon_elevation[i_] = 90.0 - record_.zenith; // record_ is the one at `at`
        return true;
    }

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

    const site_inputs &site_;
    const column &horizon_;
    const day_point point_;
    std::size_t i_; // the point's index in the outputs
    day_sun sun_;
    const double start_, end_; // the local day
    spa_data record_{};
    double elevations_[event_thresholds] = {};
};

// Searches the days of the points [0, count), day_of(i) giving point i's day_point.
template <class DayOf>
series_outcome search_days(std::size_t count, const site_inputs &site, const column &horizon,
                           const run_options &options, const sun_event_outputs &out,
                           const DayOf &day_of) {
    first_point_error error;
    const bool completed =
        run_blocks(count, options, [&](std::size_t begin, std::size_t end, unsigned) {
            for (std::size_t i = begin; i < end; ++i) {
                day_search day(site, horizon, day_of(i));
                if (!day.run(out, error)) {
                    return false;
                }
            }
            return true;
        });
    return {completed, error.take()};
}

} // namespace

run_options sun_event_run_options() {
    run_options options;
    options.block = 8;
    options.per_thread = 64;
    return options;
}

series_outcome sun_events(std::size_t count, const sun_event_inputs &in,
                          const sun_event_outputs &out, const run_options &options) {
    return search_days(count, in.site, in.horizon, options, out, [&](std::size_t i) {
        return day_point{i, i, i, in.day_start[i], in.day_end[i]};
    });
}

series_outcome sun_events_grid(std::size_t dates, std::size_t sites,
                               const sun_event_grid_inputs &in, const sun_event_outputs &out,
                               const run_options &options) {
    return search_days(dates * sites, in.site, in.horizon, options, out, [&](std::size_t i) {
        const std::size_t date = i / sites;
        const std::size_t site = i % sites;
        const local_day_columns &days = in.zone_days[in.site_zone[site]];
        return day_point{i, date, site, days.start[date], days.end[date]};
    });
}

} // namespace qorv::series
