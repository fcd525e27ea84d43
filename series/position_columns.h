// The columns of the sun's position and what each holds, written once for both writers:
// sun_positions from a point's spa_data record, sun_position_grid from a grid point's
// spa_point, whose fields have the same names.
#pragma once

#include "sun_positions.h"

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

} // namespace qorv::series
