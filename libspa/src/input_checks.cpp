// The input checks, in NREL's order. Every double must also be a finite number: NaN would pass
// each range comparison, and an infinite elevation gives finite but meaningless angles.
#include "input_checks.h"

#include <cmath>

namespace qorv::libspa {
namespace {

bool outside(double value, double low, double high) {
    return !std::isfinite(value) || value < low || value > high;
}

// The input checks of a record whose time inputs are `time`'s and whose site inputs are
// `site`'s: every check reads the fields of one half only.
int validate_halves(const spa_data &time, const spa_data &site) {
    if (time.year < -2000 || time.year > 6000) {
        return 1;
    }
    if (time.month < 1 || time.month > 12) {
        return 2;
    }
    if (time.day < 1 || time.day > 31) {
        return 3;
    }
    if (time.hour < 0 || time.hour > 24) {
        return 4;
    }
    if (time.minute < 0 || time.minute > 59) {
        return 5;
    }
    if (!std::isfinite(time.second) || time.second < 0.0 || time.second >= 60.0) {
        return 6;
    }
    if (outside(site.pressure, 0.0, 5000.0)) {
        return 12;
    }
    if (!std::isfinite(site.temperature) || site.temperature <= -273.0 ||
        site.temperature > 6000.0) {
        return 13;
    }
    if (!std::isfinite(time.delta_ut1) || time.delta_ut1 <= -1.0 || time.delta_ut1 >= 1.0) {
        return 17;
    }
    if (time.hour == 24 && time.minute > 0) {
        return 5;
    }
    if (time.hour == 24 && time.second > 0.0) {
        return 6;
    }
    if (outside(time.delta_t, -8000.0, 8000.0)) {
        return 7;
    }
    if (outside(time.timezone, -18.0, 18.0)) {
        return 8;
    }
    if (outside(site.longitude, -180.0, 180.0)) {
        return 9;
    }
    if (outside(site.latitude, -90.0, 90.0)) {
        return 10;
    }
    if (outside(site.atmos_refract, -5.0, 5.0)) {
        return 16;
    }
    if (!std::isfinite(site.elevation) || site.elevation < -6500000.0) {
        return 11;
    }
    if (with_incidence(site.function)) {
        if (outside(site.slope, -360.0, 360.0)) {
            return 14;
        }
        if (outside(site.azm_rotation, -360.0, 360.0)) {
            return 15;
        }
    }
    return 0;
}

// Inputs that pass every check, for checking the other half of a record alone.
const spa_data &valid_record() {
    static const spa_data record = [] {
        spa_data valid{};
        valid.year = 2000;
        valid.month = 1;
        valid.day = 1;
        valid.pressure = 1000.0;
        valid.temperature = 10.0;
        valid.function = SPA_ZA;
        return valid;
    }();
    return record;
}

} // namespace

int validate_inputs(const spa_data &spa) { return validate_halves(spa, spa); }

int validate_instant_inputs(const spa_data &record) {
    return validate_halves(record, valid_record());
}

int validate_site_inputs(const spa_data &record) {
    return validate_halves(valid_record(), record);
}

// Inputs far outside the physical range, where the published procedure's own rounding is
// amplified by many orders of magnitude, so that results depend on the last bit of every
// intermediate: a temperature within a few degrees of absolute zero (the refraction factor
// 283 / (273 + T) reaches 5e15 at the lowest accepted value), a refraction limit near the
// pole of eq. 42's tangent at e0 = -5.11 degrees, an elevation far above the earth (the
// parallax swamps the hour angle). No station on earth comes near these bounds.
bool rounding_sensitive(const spa_data &spa) {
    return spa.temperature < -100.0 || spa.atmos_refract > 2.0 || spa.elevation > 1.0e7;
}

} // namespace qorv::libspa
