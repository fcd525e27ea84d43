#include "sun_positions.h"

#include "delta_t_estimate.h"
#include "record_calendar.h"
#include "record_series.h"

#include "spa_series.h"

#include <cmath>

namespace qorv::series {

namespace {

// The inputs of point i's record: its time at timezone 0, and the surface where the
// incidence is asked for.
void fill_point_inputs(const position_inputs &in, std::size_t i, int function, spa_data &spa) {
    fill_record_inputs(in.site, i, in.times[i], 0.0, spa);
    if (function == SPA_ZA_INC) {
        spa.slope = in.slope[i];
        spa.azm_rotation = in.azm_rotation[i];
    }
    spa.function = function;
}

} // namespace

series_outcome sun_positions(std::size_t count, const position_inputs &in,
                             const position_outputs &out, const run_options &options) {
    const bool incidence = in.slope.present() && in.azm_rotation.present();
    const int function = incidence ? SPA_ZA_INC : SPA_ZA;
    return calculate_records(
        count, options,
        [&](std::size_t i, spa_data &spa) { fill_point_inputs(in, i, function, spa); },
        [&](std::size_t i) { return std::isfinite(in.times[i]); },
        [&](std::size_t i, const spa_data &spa) {
            out.zenith[i] = spa.zenith;
            out.azimuth[i] = spa.azimuth;
            out.julian_day[i] = spa.jd;
            out.geometric_zenith[i] = 90.0 - spa.e0;
            out.equation_of_time[i] = spa_equation_of_time(&spa);
            if (incidence) {
                out.incidence[i] = spa.incidence;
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
