// SPA's own checks of what makes a local day, for the callers that read a date and a timezone
// themselves: each gives the message of point_error_message, or nothing where SPA takes it.
#pragma once

#include "point_error.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qorv::series {

// The date `year-month-day` of dates[index], where SPA refuses its year.
std::optional<std::string> date_error_message(std::int64_t year, int month, int day,
                                              std::size_t index);

// A timezone of `hours` east of UTC for dates[index], where SPA refuses it (also NaN).
std::optional<std::string> timezone_error_message(double hours, std::size_t index);

} // namespace qorv::series
