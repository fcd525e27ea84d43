#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ratio>
#include <string>

namespace qorv {

// Year, month, day, hour, minute, second on the observer's local clock, no zone attached.
// A negative year is held as the 32-bit two's-complement pattern of the signed year.
using LocalDateTime = std::array<std::uint32_t, 6>;

// 100-ns ticks since 1970-01-01 00:00:00, whatever the resolution of the system clock.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
using TimePoint = std::chrono::time_point<std::chrono::system_clock, Ticks>;

// Splits a tick count on the local civil clock into the six fields; the fraction of a
// second is truncated, never carried into the seconds.
LocalDateTime split_into_fields(TimePoint local);

// Parses "%Y-%m-%d %H:%M:%S" as if on the UTC clock (no zone applied) into fields;
// throws std::invalid_argument "Mismatched datetime string: '<text>'" when it does not parse.
LocalDateTime parse_local_datetime(const std::string &text);

// Renders an instant, floored to the second, as the C library's local time: localtime_r, in
// the zone that the last tzset() read (mktime runs one). Throws std::runtime_error when the
// C library cannot render it.
LocalDateTime local_fields_of(TimePoint instant);

} // namespace qorv
