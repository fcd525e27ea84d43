// spa_calculate in halves: what depends on the instant alone (spa_calculate_instant,
// spa_calculate_instants, the sums of several instants in vector lanes), on the site alone
// (spa_calculate_site, spa_calculate_sites, several sites in vector lanes), and the observer's
// steps of a point from the two (spa_calculate_point, spa_calculate_points, several
// points in vector lanes). Every half runs spa_calculate's own functions, so a point gets the
// bits of its record.
#include "spa_series.h"

#include <algorithm>
#include <utility>

#include "input_checks.h"
#include "observer_steps.h"
#include "spa_engine.h"
#include "topocentric_sun.h"

namespace qorv::libspa {

// The checks of each record's time inputs, the sums of the records that pass a block of them
// at a time, then each one's steps.
void calculate_instants_with(vector_width width, const spa_data *records, spa_instant *instants,
                             int *codes, std::size_t count) {
    sum_arguments at[record_block];
    spa_instant *lane_instant[record_block];
    std::size_t next = 0;
    while (next < count) {
        int lanes = 0;
        for (; next < count && lanes < record_block; ++next) {
            const spa_data &record = records[next];
            spa_instant &instant = instants[next];
            instant.year = record.year;
            instant.month = record.month;
            instant.day = record.day;
            instant.hour = record.hour;
            instant.minute = record.minute;
            instant.second = record.second;
            instant.delta_ut1 = record.delta_ut1;
            instant.delta_t = record.delta_t;
            instant.timezone = record.timezone;
            codes[next] = validate_instant_inputs(record);
            if (codes[next] != 0) {
                continue;
            }
            at[lanes] = record_sum_arguments(record);
            lane_instant[lanes++] = &instant;
        }
        periodic_sums sums[record_block];
        record_block_sums(width, at, lanes, sums);
        for (int j = 0; j < lanes; ++j) {
            calculate_checked_instant(at[j], sums[j], lane_instant[j]);
        }
    }
}

} // namespace qorv::libspa

extern "C" int spa_calculate_instant(const spa_data *record, spa_instant *instant) {
    int code = 0;
    qorv::libspa::calculate_instants_with(qorv::libspa::vector_width::sse2, record, instant, &code,
                                          1);
    return code;
}

extern "C" void spa_calculate_instants(const spa_data *records, spa_instant *instants, int *codes,
                                       size_t count) {
    using namespace qorv::libspa;
    static const vector_width widest = widest_vector_width();
    calculate_instants_with(widest, records, instants, codes, count);
}

namespace qorv::libspa {
namespace {

// The site's inputs of a record into its half, and spa_calculate's checks of them.
int checked_site_inputs(const spa_data &record, spa_site &site) {
    const bool incidence = with_incidence(record.function);
    site.longitude = record.longitude;
    site.latitude = record.latitude;
    site.elevation = record.elevation;
    site.pressure = record.pressure;
    site.temperature = record.temperature;
    site.atmos_refract = record.atmos_refract;
    site.slope = incidence ? record.slope : 0.0;
    site.azm_rotation = incidence ? record.azm_rotation : 0.0;
    site.function = record.function;
    return validate_site_inputs(record);
}

void fill_site_lane(site_block &block, int j, const spa_site &site) {
    block.latitude[j] = site.latitude;
    block.elevation[j] = site.elevation;
    block.longitude[j] = site.longitude;
    block.pressure[j] = site.pressure;
    block.temperature[j] = site.temperature;
    block.slope[j] = site.slope;
}

// The terms of lane j into the checked site of a record; a site without incidence gets sin 0
// and cos 1 for its slope whatever the block computed.
void complete_site(spa_site &site, const spa_data &record, const site_block &block, int j) {
    const bool incidence = with_incidence(site.function);
    site.sin_latitude = block.sin_latitude[j];
    site.cos_latitude = block.cos_latitude[j];
    site.x = block.x[j];
    site.y = block.y[j];
    site.sin_longitude = block.sin_longitude[j];
    site.cos_longitude = block.cos_longitude[j];
    site.refraction_factor = block.refraction_factor[j];
    site.sin_slope = incidence ? block.sin_slope[j] : 0.0;
    site.cos_slope = incidence ? block.cos_slope[j] : 1.0;
    site.published = rounding_sensitive(record) ? 1 : 0;
}

} // namespace

void calculate_sites_with(vector_width width, const spa_data *records, spa_site *sites, int *codes,
                          std::size_t count) {
    site_block block;
    std::size_t lane_site[record_block];
    std::size_t next = 0;
    while (next < count) {
        int lanes = 0;
        bool incidence = false;
        for (; next < count && lanes < record_block; ++next) {
            codes[next] = checked_site_inputs(records[next], sites[next]);
            if (codes[next] != 0) {
                continue;
            }
            fill_site_lane(block, lanes, sites[next]);
            incidence = incidence || with_incidence(sites[next].function);
            lane_site[lanes++] = next;
        }
        site_block_with(width, block, lanes, incidence);
        for (int j = 0; j < lanes; ++j) {
            complete_site(sites[lane_site[j]], records[lane_site[j]], block, j);
        }
    }
}

} // namespace qorv::libspa

extern "C" int spa_calculate_site(const spa_data *record, spa_site *site) {
    int code = 0;
    qorv::libspa::calculate_sites_with(qorv::libspa::vector_width::sse2, record, site, &code, 1);
    return code;
}

extern "C" void spa_calculate_sites(const spa_data *records, spa_site *sites, int *codes,
                                    size_t count) {
    using namespace qorv::libspa;
    calculate_sites_with(process_vector_width(), records, sites, codes, count);
}

extern "C" void spa_record_of(const spa_instant *instant, const spa_site *site, spa_data *record) {
    *record = spa_data{};
    record->year = instant->year;
    record->month = instant->month;
    record->day = instant->day;
    record->hour = instant->hour;
    record->minute = instant->minute;
    record->second = instant->second;
    record->delta_ut1 = instant->delta_ut1;
    record->delta_t = instant->delta_t;
    record->timezone = instant->timezone;
    qorv::libspa::site_inputs_into(*site, *record);
}

void qorv::libspa::site_inputs_into(const spa_site &site, spa_data &record) {
    record.longitude = site.longitude;
    record.latitude = site.latitude;
    record.elevation = site.elevation;
    record.pressure = site.pressure;
    record.temperature = site.temperature;
    record.atmos_refract = site.atmos_refract;
    record.slope = site.slope;
    record.azm_rotation = site.azm_rotation;
    record.function = site.function;
}

void qorv::libspa::fill_site_terms(observer_block &block, int j, const spa_site &site) {
    block.longitude[j] = site.longitude;
    block.atmos_refract[j] = site.atmos_refract;
    block.refraction_factor[j] = site.refraction_factor;
    block.azm_rotation[j] = site.azm_rotation;
    block.sin_longitude[j] = site.sin_longitude;
    block.cos_longitude[j] = site.cos_longitude;
    block.sin_latitude[j] = site.sin_latitude;
    block.cos_latitude[j] = site.cos_latitude;
    block.sin_slope[j] = site.sin_slope;
    block.cos_slope[j] = site.cos_slope;
    block.x[j] = site.x;
    block.y[j] = site.y;
}

spa_point qorv::libspa::point_of_record(const spa_data &record) {
    return {record.h,
            record.xi,
            record.del_alpha,
            record.delta_prime,
            record.alpha_prime,
            record.h_prime,
            record.e0,
            record.del_e,
            record.e,
            record.zenith,
            record.azimuth_astro,
            record.azimuth,
            record.incidence,
            record.r,
            spa_equation_of_time(&record)};
}

void qorv::libspa::put_point(const spa_point_columns &out, std::size_t k, const spa_point &point) {
    const std::pair<double *, double> fields[] = {
        {out.h, point.h},
        {out.xi, point.xi},
        {out.del_alpha, point.del_alpha},
        {out.delta_prime, point.delta_prime},
        {out.alpha_prime, point.alpha_prime},
        {out.h_prime, point.h_prime},
        {out.e0, point.e0},
        {out.del_e, point.del_e},
        {out.e, point.e},
        {out.zenith, point.zenith},
        {out.azimuth_astro, point.azimuth_astro},
        {out.azimuth, point.azimuth},
        {out.incidence, point.incidence},
        {out.r, point.r},
        {out.eot, point.eot},
    };
    for (const auto &[column, value] : fields) {
        if (column != nullptr) {
            column[k] = value;
        }
    }
}

namespace qorv::libspa {
namespace {

// A point of a site of the published procedure: its record through calculate_textbook, as
// spa_calculate does.
spa_point published_point(const spa_instant &instant, const spa_site &site) {
    spa_data record;
    spa_record_of(&instant, &site, &record);
    calculate_textbook(&record);
    return point_of_record(record);
}

observer_steps::instant<1> instant_terms_of(const spa_instant &instant) {
    return {
        one_lane{instant.nu},
        one_lane{instant.alpha},
        {one_lane{instant.sin_greenwich_hour_angle}, one_lane{instant.cos_greenwich_hour_angle}},
        {one_lane{instant.sin_delta}, one_lane{instant.cos_delta}},
        one_lane{instant.xi},
        one_lane{instant.sin_xi}};
}

observer_steps::site<1> site_terms_of(const spa_site &site) {
    return {one_lane{site.longitude},
            one_lane{site.atmos_refract},
            one_lane{site.refraction_factor},
            one_lane{site.azm_rotation},
            {one_lane{site.sin_longitude}, one_lane{site.cos_longitude}},
            {one_lane{site.sin_latitude}, one_lane{site.cos_latitude}},
            {one_lane{site.sin_slope}, one_lane{site.cos_slope}},
            one_lane{site.x},
            one_lane{site.y}};
}

// Every lane of an observer block of terms: the instant's terms.
void fill_instant_terms(observer_block &block, const spa_instant &instant) {
    for (int j = 0; j < observer_block::n; ++j) {
        block.nu[j] = instant.nu;
        block.alpha[j] = instant.alpha;
        block.sin_greenwich_hour_angle[j] = instant.sin_greenwich_hour_angle;
        block.cos_greenwich_hour_angle[j] = instant.cos_greenwich_hour_angle;
        block.sin_delta[j] = instant.sin_delta;
        block.cos_delta[j] = instant.cos_delta;
        block.xi[j] = instant.xi;
        block.sin_xi[j] = instant.sin_xi;
    }
}

spa_point point_of(const topocentric_sun &top, const spa_instant &instant, const spa_site &site) {
    return {top.h,
            instant.xi,
            top.del_alpha,
            top.delta_prime,
            top.alpha_prime,
            top.h_prime,
            top.e0,
            top.del_e,
            top.e,
            top.zenith,
            top.azimuth_astro,
            top.azimuth,
            with_incidence(site.function) ? top.incidence : 0.0,
            instant.r,
            instant.eot};
}

} // namespace
} // namespace qorv::libspa

extern "C" void spa_calculate_point(const spa_instant *instant, const spa_site *site,
                                    spa_point *point) {
    using namespace qorv::libspa;
    if (site->published != 0) {
        *point = published_point(*instant, *site);
        return;
    }
    const topocentric_sun top = shortcut_topocentric_sun_position(
        instant_terms_of(*instant), site_terms_of(*site), with_incidence(site->function));
    *point = point_of(top, *instant, *site);
}

// The sites of the shortcuts a block of lanes at a time, the others one by one.
void qorv::libspa::calculate_points_with(vector_width width, const spa_instant *instant,
                                         const spa_site *sites, spa_point *points, size_t count,
                                         int angles) {
    observer_block block;
    fill_instant_terms(block, *instant);
    size_t lane_point[record_block];
    size_t next = 0;
    while (next < count) {
        int lanes = 0;
        bool incidence = false;
        for (; next < count && lanes < record_block; ++next) {
            const spa_site &site = sites[next];
            if (site.published != 0) {
                points[next] = published_point(*instant, site);
                continue;
            }
            fill_site_terms(block, lanes, site);
            incidence = incidence || with_incidence(site.function);
            lane_point[lanes++] = next;
        }
        observer_block_with(width, block, lanes, {angles != 0, incidence, false, false, false});
        for (int j = 0; j < lanes; ++j) {
            const size_t i = lane_point[j];
            points[i] = point_of(lane_of(block, j), *instant, sites[i]);
        }
    }
}

extern "C" void spa_calculate_points(const spa_instant *instant, const spa_site *sites,
                                     spa_point *points, size_t count, int angles) {
    using namespace qorv::libspa;
    calculate_points_with(process_vector_width(), instant, sites, points, count, angles);
}

extern "C" void spa_site_block_of(const spa_site *sites, int count, spa_site_block *block) {
    using namespace qorv::libspa;
    if (count <= 0) {
        *block = spa_site_block{};
        return;
    }
    block->count = count;
    block->published_count = 0;
    block->incidence_count = 0;
    for (int j = 0; j < SPA_SITE_BLOCK; ++j) {
        const spa_site &site = sites[j < count ? j : 0];
        block->longitude[j] = site.longitude;
        block->latitude[j] = site.latitude;
        block->elevation[j] = site.elevation;
        block->pressure[j] = site.pressure;
        block->temperature[j] = site.temperature;
        block->atmos_refract[j] = site.atmos_refract;
        block->slope[j] = site.slope;
        block->azm_rotation[j] = site.azm_rotation;
        block->function[j] = site.function;
        block->sin_latitude[j] = site.sin_latitude;
        block->cos_latitude[j] = site.cos_latitude;
        block->sin_longitude[j] = site.sin_longitude;
        block->cos_longitude[j] = site.cos_longitude;
        block->sin_slope[j] = site.sin_slope;
        block->cos_slope[j] = site.cos_slope;
        block->x[j] = site.x;
        block->y[j] = site.y;
        block->refraction_factor[j] = site.refraction_factor;
        block->published[j] = site.published;
        if (j < count) {
            block->published_count += site.published != 0 ? 1 : 0;
            block->incidence_count += with_incidence(site.function) ? 1 : 0;
        }
    }
}

extern "C" void spa_site_of_block(const spa_site_block *block, int j, spa_site *site) {
    site->longitude = block->longitude[j];
    site->latitude = block->latitude[j];
    site->elevation = block->elevation[j];
    site->pressure = block->pressure[j];
    site->temperature = block->temperature[j];
    site->atmos_refract = block->atmos_refract[j];
    site->slope = block->slope[j];
    site->azm_rotation = block->azm_rotation[j];
    site->function = block->function[j];
    site->sin_latitude = block->sin_latitude[j];
    site->cos_latitude = block->cos_latitude[j];
    site->sin_longitude = block->sin_longitude[j];
    site->cos_longitude = block->cos_longitude[j];
    site->sin_slope = block->sin_slope[j];
    site->cos_slope = block->cos_slope[j];
    site->x = block->x[j];
    site->y = block->y[j];
    site->refraction_factor = block->refraction_factor[j];
    site->published = block->published[j];
}

namespace qorv::libspa {

// The sites of the shortcuts in lanes, straight into the columns; the instant's own results
// beside them; then the sites of the published procedure, and the incidence of those without
// it, one by one.
void calculate_block_points_with(vector_width width, const spa_instant &instant,
                                 const spa_site_block &block, int first, int count,
                                 const spa_point_columns &columns) {
    site_block_points_with(width, instant, block, first, count, columns,
                           block.incidence_count > 0);
    for (const auto &[column, value] : {std::pair{columns.xi, instant.xi},
                                        {columns.r, instant.r},
                                        {columns.eot, instant.eot},
                                        {columns.jd, instant.jd}}) {
        if (column != nullptr) {
            std::fill(column, column + count, value);
        }
    }
    const bool without_incidence =
        columns.incidence != nullptr && block.incidence_count < block.count;
    if (block.published_count == 0 && !without_incidence) {
        return;
    }
    for (int k = 0; k < count; ++k) {
        const int j = first + k;
        if (block.published[j] != 0) {
            spa_site site;
            spa_site_of_block(&block, j, &site);
            put_point(columns, k, published_point(instant, site));
        } else if (without_incidence && !with_incidence(block.function[j])) {
            columns.incidence[k] = 0.0;
        }
    }
}

} // namespace qorv::libspa

extern "C" void spa_calculate_block_points(const spa_instant *instant, const spa_site_block *block,
                                           int first, int count,
                                           const spa_point_columns *columns) {
    using namespace qorv::libspa;
    calculate_block_points_with(process_vector_width(), *instant, *block, first, count, *columns);
}
