/*
 * Turns one point's clock seconds and its elements of the input columns into an SPA record, in two
 * halves that write separate fields; the caller still sets the record's function.
 */
#include "record_inputs.h"

namespace qorv::series {

void fill_record_inputs(const site_inputs &site, std::size_t i, double seconds,
                        double timezone_hours, spa_data &spa, time_inputs_memo *memo) {
    fill_time_inputs(site, i, seconds, timezone_hours, spa, memo);
    fill_site_inputs(site, i, spa);
}

void fill_time_inputs(const site_inputs &site, std::size_t i, double seconds,
                      double timezone_hours, spa_data &spa, time_inputs_memo *memo) {
    // Read once, so that the choice of calendar and the record use the same value even if the
    // buffer changes meanwhile.
    const double delta_ut1 = site.delta_ut1[i];
    const record_fields fields = record_fields_of(seconds, timezone_hours, delta_ut1,
                                                  memo != nullptr ? &memo->day : nullptr);
    spa.year = fields.year;
    spa.month = fields.month;
    spa.day = fields.day;
    spa.hour = fields.hour;
    spa.minute = fields.minute;
    spa.second = fields.second;
    spa.delta_ut1 = delta_ut1;
    // The estimate goes by the record's own year and month, so before the 1582 switch by the
    // Julian-calendar date.
    spa.delta_t = site.delta_t.present() ? site.delta_t[i]
                  : memo != nullptr      ? memo->delta_t.of(fields.year, fields.month)
                                    : estimated_delta_t(decimal_year(fields.year, fields.month));
    spa.timezone = timezone_hours;
}

// Takes its own index because a grid of days pairs one date with many sites: with 3 sites, point 7
// reads date 2 and site 1.
void fill_site_inputs(const site_inputs &site, std::size_t i, spa_data &spa) {
    spa.longitude = site.longitude[i];
    spa.latitude = site.latitude[i];
    spa.elevation = site.elevation[i];
    spa.pressure = site.pressure[i];
    spa.temperature = site.temperature[i];
    spa.atmos_refract = site.atmos_refract[i];
}

} // namespace qorv::series
