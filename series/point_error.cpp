#include "point_error.h"

#include "spa_messages.h"

#include <iterator>

namespace qorv::series {

namespace {

// The argument behind each of spa_calculate's codes, indexed by code - 1; null for the date
// and clock fields (the time argument).
constexpr const char *arguments[] = {
    nullptr,       nullptr,    nullptr,        nullptr,         nullptr,     nullptr,
    "delta_t",     "timezone", "longitude",    "latitude",      "elevation", "pressure",
    "temperature", "slope",    "azm_rotation", "atmos_refract", "delta_ut1"};

// spa_calculate's codes for delta_t and delta_ut1.
constexpr int delta_t_code = 7;
constexpr int delta_ut1_code = 17;

} // namespace

std::string point_error_message(const point_error &error, const argument_names &names) {
    const bool known = error.code >= 1 && error.code <= static_cast<int>(std::size(arguments));
    const char *argument = known ? arguments[error.code - 1] : nullptr;
    // In a grid the time, delta_t and delta_ut1 belong to the instants, the horizon to the
    // sites.
    const bool of_instant = (argument == nullptr && error.code != invalid_horizon) ||
                            error.code == delta_t_code || error.code == delta_ut1_code;
    std::size_t at = error.index;
    if (names.grid_sites != 0) {
        at = of_instant ? error.index / names.grid_sites : error.index % names.grid_sites;
    }
    const std::string index = "[" + std::to_string(at) + "]";
    if (error.code == not_finite_time) {
        return names.time + index + ": not a finite number";
    }
    if (error.code == invalid_horizon) {
        return "horizon" + index + ": Horizon Not in valid range: -90 to 90 degrees, " +
               std::to_string(error.value);
    }
    if (error.code == invalid_local_day) {
        return names.time + index + ": a local day of " + std::to_string(error.value) +
               " hours; a day of 0 to 48 hours was expected";
    }
    std::string where;
    if (argument == nullptr) {
        where = names.time + index;
    } else if (error.code == delta_t_code && names.delta_t_estimated) {
        where = std::string("delta_t estimated for ") + names.time + index;
    } else {
        where = argument + index;
    }
    return where + ": " + spa_validation_message(error.code, error.record);
}

} // namespace qorv::series
