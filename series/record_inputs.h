// The inputs that every series gives its records beside its times: the observer, the
// atmosphere and the clock corrections.
#pragma once

#include "column.h"
#include "delta_t_estimate.h"
#include "record_calendar.h"

#include "spa.h"

#include <cstddef>

namespace qorv::series {

struct site_inputs {
    column latitude, longitude; // degrees
    column elevation;           // metres
    column pressure;            // millibars
    column temperature;         // degrees Celsius
    column delta_ut1;           // seconds
    column delta_t;             // seconds; absent: estimated from the record's date
    column atmos_refract;       // degrees
};

// What fill_record_inputs keeps from one point to the next of the points one thread fills in
// turn: the last day's date and the last month's estimated delta T.
struct time_inputs_memo {
    gregorian_day_memo day;
    monthly_delta_t delta_t;
};

// Writes into the record the date and clock fields of `seconds` (since 1970-01-01, at the
// local standard time of `timezone_hours`; see record_calendar.h), the timezone and point i's
// site inputs; with a memo, the same fields through it.
void fill_record_inputs(const site_inputs &site, std::size_t i, double seconds,
                        double timezone_hours, spa_data &spa, time_inputs_memo *memo = nullptr);
// The two halves of that: the time inputs (the fields of `seconds`, the timezone, element i
// of delta_ut1 and delta_t), and the site inputs (element i of the others).
void fill_time_inputs(const site_inputs &site, std::size_t i, double seconds,
                      double timezone_hours, spa_data &spa, time_inputs_memo *memo = nullptr);
void fill_site_inputs(const site_inputs &site, std::size_t i, spa_data &spa);

} // namespace qorv::series
