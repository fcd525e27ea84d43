/*
 * Puts a date or timezone into an otherwise zeroed SPA record and turns a refusal into the shared
 * point error text; spa_calculate judges the date, a range test here the timezone.
 */
#include "day_checks.h"

#include "spa.h"

#include <algorithm>
#include <climits>

namespace qorv::series {

namespace {

// spa_calculate's code for the timezone.
constexpr int timezone_code = 8;

} // namespace

std::optional<std::string> date_error_message(std::int64_t year, int month, int day,
                                              std::size_t index) {
    spa_data record{}; // a record whose every other field SPA takes
    // Clamped because a bare cast could wrap 2^32 + 2000 to the valid year 2000.
    record.year = static_cast<int>(std::clamp<std::int64_t>(year, INT_MIN, INT_MAX));
    record.month = month;
    record.day = day;
    const int code = spa_calculate(&record);
    if (code == 0) {
        return std::nullopt;
    }
    return point_error_message({index, code, record}, {"dates", false});
}

std::optional<std::string> timezone_error_message(double hours, std::size_t index) {
    // NaN fails both comparisons and so gets the message.
    if (hours >= -18.0 && hours <= 18.0) {
        return std::nullopt;
    }
    spa_data record{};
    record.timezone = hours;
    return point_error_message({index, timezone_code, record}, {"dates", false});
}

} // namespace qorv::series
