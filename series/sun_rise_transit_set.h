// Sunrise, sun transit and sunset on many days: one SPA_ZA_RTS record per day, or SPA's steps
// for each date taken as a UT day with the day of each event kept.
#pragma once

#include "column.h"
#include "parallel_blocks.h"
#include "record_inputs.h"
#include "sun_positions.h"

#include <cstddef>
#include <cstdint>

namespace qorv::series {

struct rise_transit_set_inputs {
    column dates;    // days since 1970-01-01, whole numbers
    column timezone; // hours east of Greenwich
    site_inputs site;
};

struct rise_transit_set_outputs {
    double *sunrise, *transit, *sunset;             // local standard time, fractional hours
    double *sunrise_utc, *transit_utc, *sunset_utc; // seconds since 1970-01-01 UTC
    double *equation_of_time;                       // minutes
    std::int8_t *polar; // +1 sun up all day, -1 sun down all day, 0 otherwise
    double *dates;      // the dates as read, the columns' index; not written where null
};

// Each day's record is its date at 00:00:00 local standard time (see record_calendar.h). On a
// day without sunrise or sunset the six time columns are NaN.
series_outcome sun_rise_transit_set(std::size_t count, const rise_transit_set_inputs &in,
                                    const rise_transit_set_outputs &out,
                                    const run_options &options);

struct ut_day_events_inputs {
    column dates;     // days since 1970-01-01, whole numbers
    double horizon;   // degrees: the elevation of the sun's centre at sunrise and sunset
    site_inputs site; // latitude, longitude and delta_t read; the rest as spa_calculate checks
};

struct ut_day_events_outputs {
    double *sunrise, *transit, *sunset; // seconds since 1970-01-01 UTC
    double *dates; // the dates as read, the columns' index; not written where null
};

// spa_ut_day_events of each date at 0 h UT, as instants: the transit on the date's UT day,
// sunrise and sunset up to a day before or after it; sunrise and sunset NaN where the sun
// does not cross the horizon that day.
series_outcome ut_day_events(std::size_t count, const ut_day_events_inputs &in,
                             const ut_day_events_outputs &out, const run_options &options);

} // namespace qorv::series
