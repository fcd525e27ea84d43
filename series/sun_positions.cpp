#include "sun_positions.h"

#include "delta_t_estimate.h"
#include "position_columns.h"
#include "record_calendar.h"
#include "record_series.h"

#include "spa_series.h"

#include <cmath>
#include <optional>

namespace qorv::series {

namespace {

// The inputs of point i's record: its time at timezone 0, and the surface where the
// incidence is asked for; with the terms of a single site, its time inputs alone, as the
// calculation writes the site's into each record. Returns the time.
double fill_point_inputs(const position_inputs &in, std::size_t i, int function, bool site_terms,
                         spa_data &spa, time_inputs_memo &memo) {
    const double seconds = in.times[i];
    if (site_terms) {
        fill_time_inputs(in.site, i, seconds, 0.0, spa, &memo);
        return seconds;
    }
    fill_record_inputs(in.site, i, seconds, 0.0, spa, &memo);
    if (function == SPA_ZA_INC) {
        spa.slope = in.slope[i];
        spa.azm_rotation = in.azm_rotation[i];
    }
    spa.function = function;
    return seconds;
}

// The terms of the one site of every point, when the site's inputs (and the surface's) are
// the same at every point and pass their checks.
std::optional<spa_site> single_site(std::size_t count, const position_inputs &in, int function) {
    const site_inputs &site = in.site;
    const bool constant =
        site.latitude.constant() && site.longitude.constant() && site.elevation.constant() &&
        site.pressure.constant() && site.temperature.constant() && site.atmos_refract.constant() &&
        (function != SPA_ZA_INC || (in.slope.constant() && in.azm_rotation.constant()));
    if (count == 0 || !constant) {
        return std::nullopt;
    }
    spa_data record{};
    fill_site_inputs(site, 0, record);
    if (function == SPA_ZA_INC) {
        record.slope = in.slope[0];
        record.azm_rotation = in.azm_rotation[0];
    }
    record.function = function;
    spa_site terms;
    if (spa_calculate_site(&record, &terms) != 0) {
        return std::nullopt;
    }
    return terms;
}

} // namespace

series_outcome sun_positions(std::size_t count, const position_inputs &in,
                             const position_outputs &out, const run_options &options) {
    const bool incidence = in.slope.present() && in.azm_rotation.present();
    const int function = incidence ? SPA_ZA_INC : SPA_ZA;
    // Without a surface the record has no incidence to write.
    position_outputs written = out;
    if (!incidence) {
        written.incidence = {};
    }
    const std::optional<spa_site> site = single_site(count, in, function);
    const position_record_columns columns(written);
    return calculate_records(
        count, options,
        [&](std::size_t i, spa_data &spa, time_inputs_memo &memo) {
            return fill_point_inputs(in, i, function, site.has_value(), spa, memo);
        },
        [&](std::size_t i, const spa_data &, double time, double) {
            if (out.times != nullptr) {
                out.times[i] = time;
            }
        },
        {site ? &*site : nullptr, false, &columns});
}

series_outcome estimate_delta_t(std::size_t count, const column &times, double *delta_t,
                                const run_options &options) {
    const bool completed =
        run_blocks(count, options, [&](std::size_t begin, std::size_t end, unsigned) {
            time_inputs_memo memo;
            for (std::size_t i = begin; i < end; ++i) {
                const record_fields fields = record_fields_of(times[i], 0.0, 0.0, &memo.day);
                delta_t[i] = std::isfinite(times[i]) ? memo.delta_t.of(fields.year, fields.month)
                                                     : std::nan("");
            }
            return true;
        });
    return {completed, std::nullopt};
}

} // namespace qorv::series
