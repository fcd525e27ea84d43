#include "sun_rise_transit_set.h"

#include "record_inputs.h"
#include "record_series.h"
#include "sunrise_elevation.h"

#include "spa_series.h"

#include <cmath>
#include <limits>

namespace qorv::series {

namespace {

constexpr double seconds_per_day = 86400.0;
// What SPA writes for the times of a day without sunrise or sunset.
constexpr double no_event = -99999.0;

// The inputs of day i's record: the date's midnight at its timezone. Returns the date.
double fill_day_inputs(const rise_transit_set_inputs &in, std::size_t i, spa_data &spa,
                       time_inputs_memo &memo) {
    const double date = in.dates[i];
    fill_record_inputs(in.site, i, date * seconds_per_day, in.timezone[i], spa, &memo);
    spa.function = SPA_ZA_RTS;
    return date;
}

// Which of the two cases a day without sunrise or sunset is: the sign of the numerator of
// SPA's cosine of the hour angle at sunrise, with the sun's declination SPA uses there (0 h
// of the UT date, delta T 0), which lies beyond +-1 on such a day.
std::int8_t polar_case(const spa_data &day) {
    spa_data at_zero_hours = day;
    at_zero_hours.hour = 0;
    at_zero_hours.minute = 0;
    at_zero_hours.second = 0.0;
    at_zero_hours.timezone = 0.0;
    at_zero_hours.delta_ut1 = 0.0;
    at_zero_hours.delta_t = 0.0;
    at_zero_hours.function = SPA_ZA;
    spa_calculate(&at_zero_hours);
    const double degree = M_PI / 180.0;
    const double h0_prime = sunrise_elevation(day.atmos_refract);
    const double numerator =
        std::sin(h0_prime * degree) -
        std::sin(day.latitude * degree) * std::sin(at_zero_hours.delta * degree);
    return numerator > 0.0 ? -1 : 1;
}

// Local hours on the record's date, or NaN on a day without the event.
double hours_or_nan(double hours) {
    return hours == no_event ? std::numeric_limits<double>::quiet_NaN() : hours;
}

} // namespace

series_outcome sun_rise_transit_set(std::size_t count, const rise_transit_set_inputs &in,
                                    const rise_transit_set_outputs &out,
                                    const run_options &options) {
    return calculate_records(
        count, options,
        [&](std::size_t i, spa_data &spa, time_inputs_memo &memo) {
            return fill_day_inputs(in, i, spa, memo);
        },
        [&](std::size_t i, const spa_data &spa, double date, double) {
            out.equation_of_time[i] = spa.eot;
            out.polar[i] = spa.sunrise == no_event ? polar_case(spa) : 0;
            out.sunrise[i] = hours_or_nan(spa.sunrise);
            out.transit[i] = hours_or_nan(spa.suntransit);
            out.sunset[i] = hours_or_nan(spa.sunset);
            // The local date's midnight in UTC, plus the local hours.
            const double midnight_utc = date * seconds_per_day - spa.timezone * 3600.0;
            out.sunrise_utc[i] = midnight_utc + out.sunrise[i] * 3600.0;
            out.transit_utc[i] = midnight_utc + out.transit[i] * 3600.0;
            out.sunset_utc[i] = midnight_utc + out.sunset[i] * 3600.0;
            if (out.dates != nullptr) {
                out.dates[i] = date;
            }
        });
}

series_outcome ut_day_events(std::size_t count, const ut_day_events_inputs &in,
                             const ut_day_events_outputs &out, const run_options &options) {
    return calculate_records(
        count, options,
        [&](std::size_t i, spa_data &spa, time_inputs_memo &memo) {
            const double date = in.dates[i];
            fill_record_inputs(in.site, i, date * seconds_per_day, 0.0, spa, &memo);
            // The cheapest selector: its checks are the ones the day's events need.
            spa.function = SPA_ZA;
            return date;
        },
        [&](std::size_t i, const spa_data &spa, double date, double) {
            double transit = 0.0;
            double sunrise = 0.0;
            double sunset = 0.0;
            spa_ut_day_events(&spa, in.horizon, &transit, &sunrise, &sunset);
            const double midnight_utc = date * seconds_per_day;
            out.sunrise[i] = midnight_utc + sunrise * seconds_per_day;
            out.transit[i] = midnight_utc + transit * seconds_per_day;
            out.sunset[i] = midnight_utc + sunset * seconds_per_day;
            if (out.dates != nullptr) {
                out.dates[i] = date;
            }
        });
}

} // namespace qorv::series
