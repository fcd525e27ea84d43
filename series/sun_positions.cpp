#include "sun_positions.h"

#include "delta_t_estimate.h"
#include "position_columns.h"
#include "record_calendar.h"
#include "record_series.h"

#include "spa_series.h"

#include <cmath>

namespace qorv::series {

namespace {

// The inputs of point i's record: its time at timezone 0, and the surface where the
// incidence is asked for. Returns the time.
double fill_point_inputs(const position_inputs &in, std::size_t i, int function, spa_data &spa) {
    const double seconds = in.times[i];
    fill_record_inputs(in.site, i, seconds, 0.0, spa);
    if (function == SPA_ZA_INC) {
        spa.slope = in.slope[i];
        spa.azm_rotation = in.azm_rotation[i];
    }
    spa.function = function;
    return seconds;
}

} // namespace

series_outcome sun_positions(std::size_t count, const position_inputs &in,
                             const position_outputs &out, const run_options &options) {
    const bool incidence = in.slope.present() && in.azm_rotation.present();
    const int function = incidence ? SPA_ZA_INC : SPA_ZA;
    // Without a surface the record has no incidence to write.
    position_outputs written = out;
    if (!incidence) {
        written.incidence = nullptr;
    }
    return calculate_records(
        count, options,
        [&](std::size_t i, spa_data &spa) { return fill_point_inputs(in, i, function, spa); },
        [&](std::size_t i, const spa_data &spa, double time) {
            write_position(written, i, spa, spa.jd, [&spa] { return spa_equation_of_time(&spa); });
            if (out.times != nullptr) {
                out.times[i] = time;
            }
        });
}

void estimate_delta_t(std::size_t count, const column &times, double *delta_t) {
    for (std::size_t i = 0; i < count; ++i) {
        const record_fields fields = record_fields_of(times[i], 0.0, 0.0);
        delta_t[i] = std::isfinite(times[i])
                         ? estimated_delta_t(decimal_year(fields.year, fields.month))
                         : std::nan("");
    }
}

} // namespace qorv::series
