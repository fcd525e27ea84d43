// The columns of the sun's position and what each holds, in one place for both writers:
// sun_positions from a point's spa_data record, sun_position_grid from a block of sites at an
// instant, through spa_point_columns, whose fields have spa_data's names.
#pragma once

#include "sun_positions.h"

#include "spa_series.h"

#include <algorithm>
#include <cstddef>

namespace qorv::series {

// Writes point i's results into each column of `out` that is asked for (not null). jd is
// the point's julian day; equation_of_time() gives its equation of time (minutes), only
// called when that column is asked for.
template <class Point, class EquationOfTime>
void write_position(const position_outputs &out, std::size_t i, const Point &point, double jd,
                    const EquationOfTime &equation_of_time) {
    const auto write = [i](double *column, double value) {
        if (column != nullptr) {
            column[i] = value;
        }
    };
    write(out.zenith, point.zenith);
    write(out.azimuth, point.azimuth);
    write(out.julian_day, jd);
    write(out.geometric_zenith, 90.0 - point.e0);
    if (out.equation_of_time != nullptr) {
        out.equation_of_time[i] = equation_of_time();
    }
    write(out.incidence, point.incidence);
    write(out.declination, point.delta_prime);
    write(out.right_ascension, point.alpha_prime);
    write(out.hour_angle, point.h_prime);
    write(out.earth_sun_distance, point.r);
}

// Writes the points of sites [lane, lane + count) of a block at an instant into elements
// [i, i + count) of each column of `out` that is asked for (not null), as write_position would.
inline void write_block_positions(const position_outputs &out, std::size_t i,
                                  const spa_instant &instant, const spa_site_block &block,
                                  int lane, int count) {
    if (count <= 0) {
        return;
    }
    const auto at = [i](double *column) { return column != nullptr ? column + i : nullptr; };
    spa_point_columns columns{};
    columns.zenith = at(out.zenith);
    columns.azimuth = at(out.azimuth);
    columns.e0 = at(out.geometric_zenith); // then 90 - e0 in place
    columns.eot = at(out.equation_of_time);
    columns.incidence = at(out.incidence);
    columns.delta_prime = at(out.declination);
    columns.alpha_prime = at(out.right_ascension);
    columns.h_prime = at(out.hour_angle);
    columns.r = at(out.earth_sun_distance);
    spa_calculate_block_points(&instant, &block, lane, count, &columns);
    if (columns.e0 != nullptr) {
        for (int k = 0; k < count; ++k) {
            columns.e0[k] = 90.0 - columns.e0[k];
        }
    }
    if (out.julian_day != nullptr) {
        std::fill(out.julian_day + i, out.julian_day + i + count, instant.jd);
    }
}

} // namespace qorv::series
