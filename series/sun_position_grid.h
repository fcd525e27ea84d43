// The sun's position on a grid of instants x sites: the instant's half of SPA once per
// instant, what depends on the site alone once per site, and the observer's steps per point,
// each point with the bits spa_calculate gives its record.
#pragma once

#include "parallel_blocks.h"
#include "record_series.h"
#include "sun_positions.h"

#include "spa_series.h"

#include <cstddef>
#include <vector>

namespace qorv::series {

// The halves of SPA of a grid's instants, made once for several grids over parts of the same
// sites: instant t's time as read, spa_calculate_instant's code and half at element t.
struct instant_halves {
    std::vector<double> seconds;
    std::vector<int> codes;
    std::vector<spa_instant> halves;
};

// The halves of instants [0, instants) of `in` (times, site.delta_ut1 and site.delta_t). False
// where the run was stopped.
bool make_grid_instants(std::size_t instants, const position_inputs &in,
                        const run_options &options, instant_halves &made);

// The blocks and threads for a run of sun_position_grid.
run_options grid_run_options();

// instants x sites points, point (t, s) at index t * sites + s of each output column. Of the
// inputs, times, site.delta_ut1 and site.delta_t are indexed by instant, the others by site.
// A point's record is the one sun_positions makes for its time and site; on an error, the
// outputs hold partial results and the error's index is the point's. With `made` (of
// make_grid_instants, for these instants) the instants' halves are taken from there.
series_outcome sun_position_grid(std::size_t instants, std::size_t sites,
                                 const position_inputs &in, const position_outputs &out,
                                 const run_options &options, const instant_halves *made = nullptr);

} // namespace qorv::series
