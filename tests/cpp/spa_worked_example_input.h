#pragma once

#include "spa.h"

// The inputs of the SPA report's worked example: Golden, Colorado, 2003-10-17 12:30:30 local
// standard time, on a surface of slope 30 degrees turned 10 degrees east of south.
inline spa_data worked_example_input(int function) {
    spa_data spa{};
    spa.year = 2003;
    spa.month = 10;
    spa.day = 17;
    spa.hour = 12;
    spa.minute = 30;
    spa.second = 30;
    spa.timezone = -7.0;
    spa.delta_ut1 = 0;
    spa.delta_t = 67;
    spa.longitude = -105.1786;
    spa.latitude = 39.742476;
    spa.elevation = 1830.14;
    spa.pressure = 820;
    spa.temperature = 11;
    spa.slope = 30;
    spa.azm_rotation = -10;
    spa.atmos_refract = 0.5667;
    spa.function = function;
    return spa;
}
