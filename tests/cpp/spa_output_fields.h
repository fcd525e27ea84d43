// Every output and intermediate of spa_data, in the record's order, with how its values
// compare. Units are degrees, except r (AU), epsilon0 (arc-seconds), eot (minutes of time),
// jd..jme (days and their fractions) and suntransit, sunrise, sunset (local hours).
#pragma once

#include "spa.h"

enum class quantity {
    plain,
    limited_degrees, // limited to [0, 360): compared modulo 360
    azimuth,         // modulo 360, and ill-defined with the sun near the zenith or nadir
    julian_day,
    local_hours, // [0, 24): compared modulo 24
};

struct spa_output_field {
    const char *name;
    double spa_data::*field;
    quantity kind;
};

inline constexpr spa_output_field spa_output_fields[] = {
    {"jd", &spa_data::jd, quantity::julian_day},
    {"jc", &spa_data::jc, quantity::plain},
    {"jde", &spa_data::jde, quantity::julian_day},
    {"jce", &spa_data::jce, quantity::plain},
    {"jme", &spa_data::jme, quantity::plain},
    {"l", &spa_data::l, quantity::limited_degrees},
    {"b", &spa_data::b, quantity::plain},
    {"r", &spa_data::r, quantity::plain},
    {"theta", &spa_data::theta, quantity::limited_degrees},
    {"beta", &spa_data::beta, quantity::plain},
    {"x0", &spa_data::x0, quantity::plain},
    {"x1", &spa_data::x1, quantity::plain},
    {"x2", &spa_data::x2, quantity::plain},
    {"x3", &spa_data::x3, quantity::plain},
    {"x4", &spa_data::x4, quantity::plain},
    {"del_psi", &spa_data::del_psi, quantity::plain},
    {"del_epsilon", &spa_data::del_epsilon, quantity::plain},
    {"epsilon0", &spa_data::epsilon0, quantity::plain},
    {"epsilon", &spa_data::epsilon, quantity::plain},
    {"del_tau", &spa_data::del_tau, quantity::plain},
    {"lamda", &spa_data::lamda, quantity::plain},
    {"nu0", &spa_data::nu0, quantity::limited_degrees},
    {"nu", &spa_data::nu, quantity::plain},
    {"alpha", &spa_data::alpha, quantity::limited_degrees},
    {"delta", &spa_data::delta, quantity::plain},
    {"h", &spa_data::h, quantity::limited_degrees},
    {"xi", &spa_data::xi, quantity::plain},
    {"del_alpha", &spa_data::del_alpha, quantity::plain},
    {"delta_prime", &spa_data::delta_prime, quantity::plain},
    {"alpha_prime", &spa_data::alpha_prime, quantity::plain},
    {"h_prime", &spa_data::h_prime, quantity::plain},
    {"e0", &spa_data::e0, quantity::plain},
    {"del_e", &spa_data::del_e, quantity::plain},
    {"e", &spa_data::e, quantity::plain},
    {"eot", &spa_data::eot, quantity::plain},
    {"srha", &spa_data::srha, quantity::plain},
    {"ssha", &spa_data::ssha, quantity::plain},
    {"sta", &spa_data::sta, quantity::plain},
    {"zenith", &spa_data::zenith, quantity::plain},
    {"azimuth_astro", &spa_data::azimuth_astro, quantity::azimuth},
    {"azimuth", &spa_data::azimuth, quantity::azimuth},
    {"incidence", &spa_data::incidence, quantity::plain},
    {"suntransit", &spa_data::suntransit, quantity::local_hours},
    {"sunrise", &spa_data::sunrise, quantity::local_hours},
    {"sunset", &spa_data::sunset, quantity::local_hours},
};

// The period the values of a field wrap at: 360 or 24, or 0 for none.
inline constexpr double period_of(quantity kind) {
    switch (kind) {
    case quantity::limited_degrees:
    case quantity::azimuth:
        return 360.0;
    case quantity::local_hours:
        return 24.0;
    case quantity::plain:
    case quantity::julian_day:
        break;
    }
    return 0.0;
}
