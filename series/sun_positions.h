// The sun's position at many points: one spa_calculate record per point, over several threads.
#pragma once

#include "column.h"
#include "output_column.h"
#include "parallel_blocks.h"
#include "point_error.h"
#include "record_inputs.h"
#include "record_series.h"

#include <cstddef>

namespace qorv::series {

struct position_inputs {
    column times; // seconds since 1970-01-01 00:00 UTC
    site_inputs site;
    column slope, azm_rotation; // degrees; both present: the incidence is computed
};

// Output columns of count elements each; one not present is not written. incidence is only
// written when slope and azm_rotation are given.
struct position_outputs {
    output_column zenith;             // topocentric, with refraction, degrees
    output_column azimuth;            // eastward from north, degrees
    output_column julian_day;         // days
    output_column geometric_zenith;   // topocentric, without refraction, degrees
    output_column equation_of_time;   // minutes
    output_column incidence;          // degrees
    output_column declination;        // topocentric, degrees
    output_column right_ascension;    // topocentric, degrees
    output_column hour_angle;         // topocentric local hour angle, degrees
    output_column earth_sun_distance; // the earth's radius vector, astronomical units
    // The times as read (seconds), the index of the columns, each written by the thread that
    // reads it: one per point for sun_positions, one per instant for sun_position_grid.
    double *times;
};

// Each point's record: its time's UTC fields (see record_calendar.h) with timezone 0, the
// point's values of the other inputs. On an error the outputs hold partial results.
series_outcome sun_positions(std::size_t count, const position_inputs &in,
                             const position_outputs &out, const run_options &options);

// Delta T estimated for each time (seconds), as sun_positions estimates it; on the threads
// and stopped as `options` say.
series_outcome estimate_delta_t(std::size_t count, const column &times, double *delta_t,
                                const run_options &options);

} // namespace qorv::series
