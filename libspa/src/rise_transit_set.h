// Sunrise, transit and sunset of a record's local calendar date (report appendix A.2), from
// the sun at 0 h of the day before, the day and the day after.
#pragma once

#include "degrees.h"
#include "spa.h"

namespace qorv::libspa {

// The sun on a local calendar date: the Greenwich apparent sidereal time at 0 h UT of the
// date, and the geocentric right ascension and declination at 0 h TT of the day before, the
// day and the day after (degrees).
struct sun_on_date {
    double nu;
    double alpha[3];
    double delta[3];
};

// spa_data's fields of the same names; hour angles and altitude in degrees, times in local
// hours, all -99999 when the sun stays above or below the horizon all day.
struct rise_transit_set {
    double srha, ssha, sta;
    double suntransit, sunrise, sunset;
};

// (eqs. A3-A15) at the record's longitude, timezone, delta_t and atmos_refract, and at the
// sine and cosine of its latitude.
rise_transit_set sun_rise_transit_set(const spa_data &spa, const sin_cos &latitude,
                                      const sun_on_date &sun);

// Fractions of the date's UT day, each with the day it falls on (spa_ut_day_events).
struct ut_day_events {
    double transit, sunrise, sunset;
};

// The same steps at the record's longitude and delta_t with the sun's elevation h0_prime
// (degrees) at sunrise and sunset, as spa_ut_day_events gives them.
ut_day_events sun_ut_day_events(const spa_data &spa, const sin_cos &latitude,
                                const sun_on_date &sun, double h0_prime);

} // namespace qorv::libspa
