// The date and clock fields that an SPA record reads, from a count of seconds or days since
// 1970-01-01 (proleptic Gregorian, as POSIX time and Python's datetime count them).
//
// SPA's Julian day reads a record's date as a Julian-calendar date up to JD 2299160 and as a
// Gregorian one after it, so an instant before the switch goes into the record as its
// Julian-calendar fields.
#pragma once

#include <cstdint>

namespace qorv::series {

struct calendar_date {
    std::int64_t year;
    int month; // [1, 12]
    int day;   // [1, 31]
};

struct record_fields {
    int year;
    int month;
    int day;
    int hour;      // [0, 23]
    int minute;    // [0, 59]
    double second; // [0, 60)
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_gregorian(std::int64_t year, int month, int day);
calendar_date gregorian_from_days(std::int64_t days);
// The Julian-calendar date of a day counted as above.
calendar_date julian_from_days(std::int64_t days);

// gregorian_from_days of the last day asked for: the points of a series mostly share their day
// with the point before.
class gregorian_day_memo {
  public:
    calendar_date of(std::int64_t days) {
        if (days != days_ || !known_) {
            days_ = days;
            known_ = true;
            date_ = gregorian_from_days(days);
        }
        return date_;
    }

  private:
    std::int64_t days_ = 0;
    bool known_ = false;
    calendar_date date_{};
};

// The fields of the clock time `seconds` (seconds since 1970-01-01, finite), in the calendar
// SPA reads at the record's instant in UT1, `seconds - timezone_hours * 3600 + delta_ut1`,
// and at its date's 0 h UT: Julian while both are before 1582-10-14 12:00 UT, the last
// instant whose Julian-calendar fields SPA reads without the Gregorian correction, Gregorian
// from there on. A year outside int (beyond about two billion years) is clamped to the
// nearest int, which SPA rejects.
// With a memo, the Gregorian dates come through it.
record_fields record_fields_of(double seconds, double timezone_hours, double delta_ut1,
                               gregorian_day_memo *memo = nullptr);

} // namespace qorv::series
