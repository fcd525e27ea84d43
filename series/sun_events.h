// The sun's events in local days: sunrise and sunset, the civil, nautical and astronomical
// dawn and dusk, solar noon with the sun's elevation then, the day length and the polar case.
// Each event is a root of the same SPA that sun_positions evaluates at an instant: of the
// topocentric elevation without refraction (SPA's e0) for the crossings, of the topocentric
// hour angle (SPA's h_prime) for solar noon.
#pragma once

#include "column.h"
#include "parallel_blocks.h"
#include "record_inputs.h"
#include "record_series.h"

#include <cstddef>
#include <cstdint>

namespace qorv::series {

struct sun_event_inputs {
    // The local day [day_start, day_end), seconds since 1970-01-01 UTC: its local midnight and
    // the next one. day_end - day_start is within [0, longest_local_day].
    column day_start, day_end;
    site_inputs site;
    // The elevation of sunrise and sunset, degrees in [-90, 90]; absent: SPA's h0',
    // sunrise_elevation(atmos_refract) of sunrise_elevation.h.
    column horizon;
};

// The elevations whose crossings are events: threshold 0 is the horizon (sunrise and sunset),
// 1, 2 and 3 are -6, -12 and -18 degrees (the civil, nautical and astronomical dawn and dusk).
inline constexpr int event_thresholds = 4;
// The directions of a crossing, the second index of sun_event_outputs::crossings.
enum crossing_direction { upward, downward };

// Output columns of count elements each. Instants are seconds since 1970-01-01 UTC, NaN where
// the local day has no such event; where it has two, the first.
struct sun_event_outputs {
    // [j][upward]: the sun's centre crosses threshold j upwards; [j][downward]: downwards. In
    // order: sunrise, sunset, civil_dawn, civil_dusk, ..., astronomical_dusk.
    double *crossings[event_thresholds][2];
    double *solar_noon;     // the first upper transit: topocentric hour angle 0
    double *noon_elevation; // 90 - zenith at solar_noon (refraction applied), degrees
    double *day_length;     // seconds of the local day with the centre above the horizon
    std::int8_t *polar;     // +1 above the horizon all local day, -1 below, 0 otherwise
};

// The longest local day the search takes, seconds: a zone's change of offset can make a
// local day 23 or 25 hours long, and a tzinfo's history longer still (Alaska's day of 1867).
inline constexpr double longest_local_day = 2 * 86400.0;

// The blocks and threads for a run of sun_events: a day costs about as much as 30 positions.
run_options sun_event_run_options();

// Every event of each local day. A bad point (an input SPA refuses at any instant of the
// search, a day_start or day_end that is not finite, an invalid horizon) stops the run; the
// outputs then hold partial results.
series_outcome sun_events(std::size_t count, const sun_event_inputs &in,
                          const sun_event_outputs &out, const run_options &options);

// One zone's local days, [start[d], end[d]) for date d, as sun_event_inputs has them.
struct local_day_columns {
    column start, end;
};

// The inputs of a grid of dates x sites: each site's local days are those of its zone, and of
// the site inputs delta_ut1 and delta_t are indexed by date, the others (and horizon) by site.
struct sun_event_grid_inputs {
    const local_day_columns *zone_days; // one per zone
    const std::size_t *site_zone;       // each site's zone: an index into zone_days
    site_inputs site;
    column horizon;
};

// sun_events at every date x site, point (d, s) at index d * sites + s of each output column,
// with the bits sun_events gives that site's days alone; on an error the error's index is the
// point's.
series_outcome sun_events_grid(std::size_t dates, std::size_t sites,
                               const sun_event_grid_inputs &in, const sun_event_outputs &out,
                               const run_options &options);

} // namespace qorv::series
