// The columns of the sun's position and what each holds, in one place for both writers:
// sun_positions from a point's spa_data record, sun_position_grid from a block of sites at an
// instant, through spa_point_columns, whose fields have spa_data's names.
#pragma once

#include "sun_positions.h"

#include "spa_series.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace qorv::series {

// Writes point i's results into each column of `out` that is asked for (present). jd is
// the point's julian day; equation_of_time() gives its equation of time (minutes), only
// called when that column is asked for.
template <class Point, class EquationOfTime>
void write_position(const position_outputs &out, std::size_t i, const Point &point, double jd,
                    const EquationOfTime &equation_of_time) {
    out.zenith.set(i, point.zenith);
    out.azimuth.set(i, point.azimuth);
    out.julian_day.set(i, jd);
    out.geometric_zenith.set(i, 90.0 - point.e0);
    if (out.equation_of_time.present()) {
        out.equation_of_time.set(i, equation_of_time());
    }
    out.incidence.set(i, point.incidence);
    out.declination.set(i, point.delta_prime);
    out.right_ascension.set(i, point.alpha_prime);
    out.hour_angle.set(i, point.h_prime);
    out.earth_sun_distance.set(i, point.r);
}

// Writes the points of sites [lane, lane + count) of a block at an instant into elements
// [i, i + count) of each column of `out` that is asked for (present), as write_position would.
// A float32 column gets the doubles through a block of its own, then rounded.
inline void write_block_positions(const position_outputs &out, std::size_t i,
                                  const spa_instant &instant, const spa_site_block &block,
                                  int lane, int count) {
    if (count <= 0) {
        return;
    }
    struct written {
        const output_column &column;
        double *spa_point_columns::*field;
    };
    const written columns_written[] = {{out.zenith, &spa_point_columns::zenith},
                                       {out.azimuth, &spa_point_columns::azimuth},
                                       {out.geometric_zenith, &spa_point_columns::e0},
                                       {out.equation_of_time, &spa_point_columns::eot},
                                       {out.incidence, &spa_point_columns::incidence},
                                       {out.declination, &spa_point_columns::delta_prime},
                                       {out.right_ascension, &spa_point_columns::alpha_prime},
                                       {out.hour_angle, &spa_point_columns::h_prime},
                                       {out.earth_sun_distance, &spa_point_columns::r}};
    double doubles[std::size(columns_written)][SPA_SITE_BLOCK];
    spa_point_columns columns{};
    for (std::size_t k = 0; k < std::size(columns_written); ++k) {
        const output_column &column = columns_written[k].column;
        columns.*columns_written[k].field = column.doubles() != nullptr ? column.doubles() + i
                                            : column.present()          ? doubles[k]
                                                                        : nullptr;
    }
    spa_calculate_block_points(&instant, &block, lane, count, &columns);
    if (columns.e0 != nullptr) { // 90 - e0 in place
        for (int k = 0; k < count; ++k) {
            columns.e0[k] = 90.0 - columns.e0[k];
        }
    }
    for (std::size_t k = 0; k < std::size(columns_written); ++k) {
        const output_column &column = columns_written[k].column;
        if (column.floats() != nullptr) {
            column.set(i, doubles[k], static_cast<std::size_t>(count));
        }
    }
    if (out.julian_day.doubles() != nullptr) {
        std::fill(out.julian_day.doubles() + i, out.julian_day.doubles() + i + count, instant.jd);
    } else if (out.julian_day.floats() != nullptr) {
        std::fill(out.julian_day.floats() + i, out.julian_day.floats() + i + count,
                  static_cast<float>(instant.jd));
    }
}

} // namespace qorv::series
