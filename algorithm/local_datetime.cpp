#include "local_datetime.h"

#include <date/date.h>

#include <ctime>
#include <locale>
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

namespace {

[[noreturn]] void mismatched(const std::string &text) {
    throw std::invalid_argument("Mismatched datetime string: '" + text + "'");
}

// Whether the seconds of the text begin with a digit or the decimal point. Where they do not,
// date's %S leaves its long double unset and still converts it to ticks before it looks at the
// stream's state: undefined behaviour (a NaN there is out of range). Such a text is a mismatch
// either way, so it is refused before %S reads it.
bool seconds_begin(const std::string &text) {
    std::istringstream in{text};
    TimePoint ignored{};
    in >> date::parse("%Y-%m-%d %H:%M:", ignored);
    if (in.fail() || in.bad()) {
        return false;
    }
    const auto next = in.peek();
    const char decimal_point = std::use_facet<std::numpunct<char>>(in.getloc()).decimal_point();
    return next != std::istringstream::traits_type::eof() &&
           ((next >= '0' && next <= '9') || next == decimal_point);
}

} // namespace

LocalDateTime parse_local_datetime(const std::string &text) {
    if (!seconds_begin(text)) {
        mismatched(text);
    }
    std::istringstream in{text};
    TimePoint parsed{};
    in >> date::parse("%Y-%m-%d %H:%M:%S", parsed);
    // Only the parse itself counts: trailing text and the end-of-stream state are ignored.
    if (in.fail() || in.bad()) {
        mismatched(text);
    }
    return split_into_fields(parsed);
}

LocalDateTime local_fields_of(TimePoint instant) {
    // The C library renders the instant: the engine whose mktime read the fields, so both
    // follow TZ in every form it takes (zone names, paths, POSIX rules) and a zone's rule
    // beyond its last listed transition. localtime_r works in the zone of the last tzset(),
    // which mktime has just run; asking again would read the zone file a second time.
    const std::time_t seconds =
        date::floor<std::chrono::seconds>(instant).time_since_epoch().count();
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        throw std::runtime_error(
            "Cannot render the instant as local time: " + std::to_string(seconds) +
            " seconds since 1970 is outside "
            "the C library's range");
    }
    return {static_cast<std::uint32_t>(local.tm_year + 1900),
            static_cast<std::uint32_t>(local.tm_mon + 1),
            static_cast<std::uint32_t>(local.tm_mday),
            static_cast<std::uint32_t>(local.tm_hour),
            static_cast<std::uint32_t>(local.tm_min),
            static_cast<std::uint32_t>(local.tm_sec)};
}

} // namespace qorv
