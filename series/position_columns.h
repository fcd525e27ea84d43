// The columns of the sun's position and what each holds, in one place for both writers:
// sun_positions from blocks of records, sun_position_grid from a block of sites at an instant,
// both through spa_point_columns, whose fields have spa_data's names.
#pragma once

#include "record_series.h"
#include "sun_positions.h"

#include "spa_series.h"

#include <cstddef>
#include <iterator>

namespace qorv::series {

// Each column of position_outputs and the field of spa_point_columns libspa writes it through:
// the geometric zenith as e0, which finish_columns then turns around.
struct column_field {
    output_column position_outputs::*column;
    double *spa_point_columns::*field;
};
inline constexpr column_field column_fields[] = {
    {&position_outputs::zenith, &spa_point_columns::zenith},
    {&position_outputs::azimuth, &spa_point_columns::azimuth},
    {&position_outputs::julian_day, &spa_point_columns::jd},
    {&position_outputs::geometric_zenith, &spa_point_columns::e0},
    {&position_outputs::equation_of_time, &spa_point_columns::eot},
    {&position_outputs::incidence, &spa_point_columns::incidence},
    {&position_outputs::declination, &spa_point_columns::delta_prime},
    {&position_outputs::right_ascension, &spa_point_columns::alpha_prime},
    {&position_outputs::hour_angle, &spa_point_columns::h_prime},
    {&position_outputs::earth_sun_distance, &spa_point_columns::r}};

// The doubles a point needs for the float32 columns' results before they are rounded.
inline constexpr std::size_t doubles_per_point = std::size(column_fields);

// Where libspa writes the columns of `out` that are asked for (present), from element i: a
// float64 column in place, a float32 one into row k of `doubles` (doubles_per_point rows of
// `stride` each), which finish_columns rounds.
inline spa_point_columns point_columns(const position_outputs &out, std::size_t i, double *doubles,
                                       std::size_t stride) {
    spa_point_columns columns{};
    for (std::size_t k = 0; k < std::size(column_fields); ++k) {
        const output_column &column = out.*column_fields[k].column;
        columns.*column_fields[k].field = column.doubles() != nullptr ? column.doubles() + i
                                          : column.present()          ? doubles + k * stride
                                                                      : nullptr;
    }
    return columns;
}

// Elements [i, i + count) of `out`, once libspa has written them through `columns` (of
// point_columns at i): the geometric zenith 90 - e0 in place, and each float32 column its
// doubles rounded to nearest.
inline void finish_columns(const position_outputs &out, const spa_point_columns &columns,
                           std::size_t i, std::size_t count) {
    if (columns.e0 != nullptr) {
        for (std::size_t k = 0; k < count; ++k) {
            columns.e0[k] = 90.0 - columns.e0[k];
        }
    }
    for (const column_field &written : column_fields) {
        const output_column &column = out.*written.column;
        if (column.floats() != nullptr) {
            column.set(i, columns.*written.field, count);
        }
    }
}

// sun_positions' columns for calculate_records.
class position_record_columns final : public record_columns {
  public:
    explicit position_record_columns(const position_outputs &out) : out_(out) {
        for (const column_field &written : column_fields) {
            rounded_ = rounded_ || (out.*written.column).floats() != nullptr;
        }
    }
    std::size_t doubles_per_point() const override {
        return rounded_ ? series::doubles_per_point : 0;
    }
    spa_point_columns at(std::size_t begin, double *doubles, std::size_t block) const override {
        return point_columns(out_, begin, doubles, block);
    }
    void written(const spa_point_columns &columns, std::size_t begin,
                 std::size_t count) const override {
        finish_columns(out_, columns, begin, count);
    }

  private:
    const position_outputs &out_;
    bool rounded_ = false; // a float32 column is asked for
};

// Writes the points of sites [lane, lane + count) of a block at an instant into elements
// [i, i + count) of each column of `out` that is asked for (present).
inline void write_block_positions(const position_outputs &out, std::size_t i,
                                  const spa_instant &instant, const spa_site_block &block,
                                  int lane, int count) {
    if (count <= 0) {
        return;
    }
    double doubles[doubles_per_point * SPA_SITE_BLOCK]; // the float32 columns'
    const spa_point_columns columns = point_columns(out, i, doubles, SPA_SITE_BLOCK);
    spa_calculate_block_points(&instant, &block, lane, count, &columns);
    finish_columns(out, columns, i, static_cast<std::size_t>(count));
}

} // namespace qorv::series
