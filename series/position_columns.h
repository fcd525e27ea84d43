// The columns of the sun's position and what each holds, in one place for both writers:
// sun_positions from blocks of records, sun_position_grid from a block of sites at an instant,
// both through spa_point_columns, whose fields have spa_data's names.
#pragma once

#include "sun_positions.h"

#include "spa_series.h"

#include <cstddef>

namespace qorv::series {

// Where libspa writes the fields of the columns of `out` that are asked for (not null), from
// element i: the geometric zenith as e0, which geometric_zenith_of_e0 then turns around.
inline spa_point_columns point_columns(const position_outputs &out, std::size_t i) {
    const auto at = [i](double *column) { return column != nullptr ? column + i : nullptr; };
    spa_point_columns columns{};
    columns.zenith = at(out.zenith);
    columns.azimuth = at(out.azimuth);
    columns.jd = at(out.julian_day);
    columns.e0 = at(out.geometric_zenith);
    columns.eot = at(out.equation_of_time);
    columns.incidence = at(out.incidence);
    columns.delta_prime = at(out.declination);
    columns.alpha_prime = at(out.right_ascension);
    columns.h_prime = at(out.hour_angle);
    columns.r = at(out.earth_sun_distance);
    return columns;
}

// The geometric zenith 90 - e0 of elements [i, i + count) in place, where that column is asked
// for.
inline void geometric_zenith_of_e0(const position_outputs &out, std::size_t i, std::size_t count) {
    if (out.geometric_zenith != nullptr) {
        for (std::size_t k = i; k < i + count; ++k) {
            out.geometric_zenith[k] = 90.0 - out.geometric_zenith[k];
        }
    }
}

// Writes the points of sites [lane, lane + count) of a block at an instant into elements
// [i, i + count) of each column of `out` that is asked for (not null).
inline void write_block_positions(const position_outputs &out, std::size_t i,
                                  const spa_instant &instant, const spa_site_block &block,
                                  int lane, int count) {
    if (count <= 0) {
        return;
    }
    const spa_point_columns columns = point_columns(out, i);
    spa_calculate_block_points(&instant, &block, lane, count, &columns);
    geometric_zenith_of_e0(out, i, static_cast<std::size_t>(count));
}

} // namespace qorv::series
