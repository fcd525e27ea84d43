#include "local_datetime.h"

#include "machine_time_zone.h"

#include <date/date.h>
#include <date/tz.h>

#include <sstream>
#include <stdexcept>

namespace qorv {

namespace {
using Milliseconds = std::chrono::duration<std::int64_t, std::milli>;
using Days = std::chrono::duration<std::int32_t, std::ratio<86400>>;
} // namespace

LocalDateTime split_into_fields(TimePoint local) {
    // Floor, not truncation: an instant before 1970 belongs to the earlier day.
    const auto day = std::chrono::floor<Days>(local);
    const date::year_month_day civil{date::sys_days{day}};
    // [0, 86400000): the remainder of a floor division is never negative.
    const auto ms = std::chrono::duration_cast<Milliseconds>(local - day);
    const date::hh_mm_ss<Milliseconds> clock{ms};
    return {static_cast<std::uint32_t>(static_cast<int>(civil.year())),
            static_cast<unsigned>(civil.month()),
            static_cast<unsigned>(civil.day()),
            static_cast<std::uint32_t>(clock.hours().count()),
            static_cast<std::uint32_t>(clock.minutes().count()),
            static_cast<std::uint32_t>(clock.seconds().count())};
}

LocalDateTime parse_local_datetime(const std::string &text) {
    std::istringstream in{text};
    TimePoint parsed{};
    in >> date::parse("%Y-%m-%d %H:%M:%S", parsed);
    // Only the parse itself counts: trailing text and the end-of-stream state are ignored.
    if (in.fail() || in.bad()) {
        throw std::invalid_argument("Mismatched datetime string: '" + text + "'");
    }
    return split_into_fields(parsed);
}

LocalDateTime local_fields_of(TimePoint instant) {
    const date::time_zone *zone = machine_time_zone();
    if (zone == nullptr) {
        throw std::runtime_error("zoned_time constructed with a time zone pointer == nullptr");
    }
    const auto info = zone->get_info(date::floor<std::chrono::seconds>(instant));
    return split_into_fields(instant + info.offset);
}

} // namespace qorv
