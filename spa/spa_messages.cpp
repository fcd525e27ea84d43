#include "spa_messages.h"

#include <iterator>

namespace qorv {

namespace {

// What follows the fixed text of a code: nothing, a field of the record, or an observatory
// value.
enum class Value { none, year, month, day, hour, minute, second, observatory };

struct ValidationMessage {
    const char *text;
    Value value;
    const char *observatory_field;
};

// Indexed by code - 1.
constexpr ValidationMessage messages[] = {
    {"Year Not in valid range: -2000 to 6000, ", Value::year, nullptr},
    {"Month Not in valid range: 1 to 12, ", Value::month, nullptr},
    {"Day Not in valid range: 1 to 31, ", Value::day, nullptr},
    {"Hour Not in valid range: 0 to 24, ", Value::hour, nullptr},
    {"Minute Not in valid range: 0 to 59, ", Value::minute, nullptr},
    {"Second Not in valid range: 0 to <60, ", Value::second, nullptr},
    {"Delta_t Not in valid range: -8000 to 8000 seconds, ", Value::observatory, "delta_t"},
    {"Timezone Not in valid range: -18 to 18 hours, ", Value::observatory, "timezone"},
    {"Longitude Not in valid range: -180 to 180 degrees, ", Value::observatory, "longitude"},
    {"Latitude Not in valid range: -90 to 90 degrees, ", Value::observatory, "latitude"},
    {"Elevation Not in valid range: -6500000 or higher meters, ", Value::observatory, "elevation"},
    {"Pressure Not in valid range: 0 to 5000 millibars, ", Value::observatory, "pressure"},
    {"Temperature Not in valid range: -273 to 6000 degrees Celsius, ", Value::observatory,
     "temperature"},
    {"Slope Not in valid range: -360 to 360 degrees, ", Value::none, nullptr},
    {"AZM_rotation Not in valid range: -360 to 360 degrees, ", Value::none, nullptr},
    {"Atmos_Refract Not in valid range: -5 to 5 degrees, ", Value::observatory, "atmos_refract"},
    {"Delta_ut1 Not in valid range: -1 to 1 second (exclusive), ", Value::observatory,
     "delta_ut1"},
};

std::string value_text(const ValidationMessage &message, const spa_data &spa,
                       const ObservatoryMap &observatory) {
    switch (message.value) {
    case Value::none:
        return {};
    case Value::year:
        return std::to_string(spa.year);
    case Value::month:
        return std::to_string(spa.month);
    case Value::day:
        return std::to_string(spa.day);
    case Value::hour:
        return std::to_string(spa.hour);
    case Value::minute:
        return std::to_string(spa.minute);
    case Value::second:
        return std::to_string(spa.second);
    case Value::observatory: {
        const auto found = observatory.find(message.observatory_field);
        return std::to_string(found == observatory.end() ? 0.0 : found->second);
    }
    }
    return {};
}

} // namespace

std::string spa_validation_message(int code, const spa_data &spa,
                                   const ObservatoryMap &observatory) {
    if (code < 1 || code > static_cast<int>(std::size(messages))) {
        return "Unknown SPA validation error code " + std::to_string(code);
    }
    const ValidationMessage &message = messages[code - 1];
    return message.text + value_text(message, spa, observatory);
}

} // namespace qorv
