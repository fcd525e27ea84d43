#include "record_calendar.h"

#include <climits>
#include <cmath>

namespace qorv::series {

namespace {

constexpr std::int64_t seconds_per_day = 86400;

// Days from 0000-03-01 (proleptic Gregorian) to 1970-01-01; the Julian calendar's 0000-03-01
// is two days later.
constexpr std::int64_t gregorian_epoch_shift = 719468;
constexpr std::int64_t julian_epoch_shift = 719470;

// Floor division for a positive divisor.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && (a < 0));
}

// Month and day of a day of a year that starts on 1 March, [0, 365].
calendar_date march_based(std::int64_t year_of_march, std::int64_t day_of_year) {
    const std::int64_t mp = (5 * day_of_year + 2) / 153;                    // [0, 11]
    const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1); // [1, 31]
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);          // [1, 12]
    return {year_of_march + (month <= 2), month, day};
}

// 1582-10-14 12:00 UT in seconds since 1970-01-01: JD 2299160.0.
constexpr double last_julian_reading = -12219336000.0;

// Instants so far out that their year does not fit an int.
constexpr double beyond_int_years = 6.0e16;

} // namespace

std::int64_t days_from_gregorian(std::int64_t year, int month, int day) {
    const std::int64_t y = year - (month <= 2);
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t year_of_era = y - era * 400; // [0, 399]
    const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year; // [0, 146096]
    return era * 146097 + day_of_era - gregorian_epoch_shift;
}

calendar_date gregorian_from_days(std::int64_t days) {
    const std::int64_t z = days + gregorian_epoch_shift;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t day_of_era = z - era * 146097; // [0, 146096]
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100); // [0, 365]
    return march_based(year_of_era + era * 400, day_of_year);
}

calendar_date julian_from_days(std::int64_t days) {
    const std::int64_t z = days + julian_epoch_shift;
    const std::int64_t cycle = floor_div(z, 1461);
    const std::int64_t day_of_cycle = z - cycle * 1461;                            // [0, 1460]
    const std::int64_t year_of_cycle = (day_of_cycle - day_of_cycle / 1460) / 365; // [0, 3]
    const std::int64_t day_of_year = day_of_cycle - 365 * year_of_cycle;           // [0, 365]
    return march_based(year_of_cycle + cycle * 4, day_of_year);
}

record_fields record_fields_of(double seconds, double timezone_hours, double delta_ut1,
                               gregorian_day_memo *memo) {
    if (!(std::fabs(seconds) < beyond_int_years)) {
        return {seconds > 0 ? INT_MAX : INT_MIN, 1, 1, 0, 0, 0.0};
    }
    // Exact: both are multiples of the ulp of `seconds`, and the difference is below a day.
    const double day_start = std::floor(seconds / seconds_per_day) * seconds_per_day;
    double of_day = seconds - day_start;
    std::int64_t days = static_cast<std::int64_t>(day_start) / seconds_per_day;
    if (of_day < 0.0) { // the division underflowed to -0 (a negative time of a few ulps)
        of_day += seconds_per_day;
        --days;
    }
    if (of_day >= seconds_per_day) { // the time rounded up to the day's end
        of_day -= seconds_per_day;
        ++days;
    }
    // SPA's Julian day of the fields is the instant's own when the instant and the date's
    // 0 h UT, which its rise/transit/set reads, are both on the calendar's side of the switch.
    // The two are at most two days apart, and either calendar reads correctly for the 10 days
    // before the switch, so the Gregorian fields fit whenever one of them is past it.
    const double date_start = static_cast<double>(days) * seconds_per_day;
    const bool julian = seconds - timezone_hours * 3600.0 + delta_ut1 < last_julian_reading &&
                        date_start < last_julian_reading;
    const calendar_date date = julian            ? julian_from_days(days)
                               : memo != nullptr ? memo->of(days)
                                                 : gregorian_from_days(days);
    // Each quotient may round up to the next integer just below it; the remainders are exact.
    int hour = static_cast<int>(of_day / 3600.0);
    if (of_day < hour * 3600.0) {
        --hour;
    }
    const double of_hour = of_day - hour * 3600.0;
    int minute = static_cast<int>(of_hour / 60.0);
    if (of_hour < minute * 60.0) {
        --minute;
    }
    const double second = of_hour - minute * 60.0;
    const int year = date.year > INT_MAX ? INT_MAX : static_cast<int>(date.year);
    return {year, date.month, date.day, hour, minute, second};
}

} // namespace qorv::series
