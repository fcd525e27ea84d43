/*
 * Turns a validation code of the SPA library into a readable text about the rejected input. The
 * code selects a row of a fixed table, and the row's pointer to member fetches the offending value
 * from the caller's record, which must therefore still hold the inputs that were checked. A code
 * outside the table gets a generic text.
 */
#include "spa_messages.h"

#include <iterator>

namespace qorv {

namespace {

// A row sets at most one of the two pointers, and value_text chooses the conversion by the one
// that is not null.
struct ValidationMessage {
    const char *text;
    // The record's field whose value follows the fixed text, as "%d" or "%f" would print it;
    // none for the surface angles.
    int spa_data::*integer;
    double spa_data::*real;
};

// Indexed by code - 1.
constexpr ValidationMessage messages[] = {
    {"Year Not in valid range: -2000 to 6000, ", &spa_data::year, nullptr},
    {"Month Not in valid range: 1 to 12, ", &spa_data::month, nullptr},
    {"Day Not in valid range: 1 to 31, ", &spa_data::day, nullptr},
    {"Hour Not in valid range: 0 to 24, ", &spa_data::hour, nullptr},
    {"Minute Not in valid range: 0 to 59, ", &spa_data::minute, nullptr},
    {"Second Not in valid range: 0 to <60, ", nullptr, &spa_data::second},
    {"Delta_t Not in valid range: -8000 to 8000 seconds, ", nullptr, &spa_data::delta_t},
    {"Timezone Not in valid range: -18 to 18 hours, ", nullptr, &spa_data::timezone},
    {"Longitude Not in valid range: -180 to 180 degrees, ", nullptr, &spa_data::longitude},
    {"Latitude Not in valid range: -90 to 90 degrees, ", nullptr, &spa_data::latitude},
    {"Elevation Not in valid range: -6500000 or higher meters, ", nullptr, &spa_data::elevation},
    {"Pressure Not in valid range: 0 to 5000 millibars, ", nullptr, &spa_data::pressure},
    {"Temperature Not in valid range: -273 to 6000 degrees Celsius, ", nullptr,
     &spa_data::temperature},
    {"Slope Not in valid range: -360 to 360 degrees, ", nullptr, nullptr},
    {"AZM_rotation Not in valid range: -360 to 360 degrees, ", nullptr, nullptr},
    {"Atmos_Refract Not in valid range: -5 to 5 degrees, ", nullptr, &spa_data::atmos_refract},
    {"Delta_ut1 Not in valid range: -1 to 1 second (exclusive), ", nullptr, &spa_data::delta_ut1},
};

std::string value_text(const ValidationMessage &message, const spa_data &spa) {
    if (message.integer != nullptr) {
        return std::to_string(spa.*message.integer);
    }
    if (message.real != nullptr) {
        return std::to_string(spa.*message.real);
    }
    // Codes 14 and 15 end here, so their message stops after the fixed text's comma and space.
    return {};
}

} // namespace

std::string spa_validation_message(int code, const spa_data &spa) {
    // Keeps the index below inside the table, whose rows serve codes 1 to 17.
    if (code < 1 || code > static_cast<int>(std::size(messages))) {
        return "Unknown SPA validation error code " + std::to_string(code);
    }
    // Code 6 with a second of 60.0 reads messages[5] and yields "Second Not in valid range: 0 to
    // <60, 60.000000".
    const ValidationMessage &message = messages[code - 1];
    return message.text + value_text(message, spa);
}

} // namespace qorv
