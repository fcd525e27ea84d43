/*
 * Ties the calendar conversions to SPA's own reading of a date. Day counts from 1970-01-01 are
 * turned into Gregorian and Julian dates and compared with known days, then the fields made from
 * an instant are fed to julian_day and must lead back to that instant. The calendar changes in
 * October 1582, so the cases crowd around it.
 */
#include "record_calendar.h"

#include "spa_engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

using qorv::series::calendar_date;
using qorv::series::record_fields;

// Julian days begin at noon, so midnight of 1970-01-01 falls on a half.
constexpr double julian_day_of_epoch = 2440587.5;

TEST(RecordCalendar, GregorianDaysRoundTrip) {
    for (std::int64_t days = -1500000; days <= 1500000; days += 7) { // about -2100 to 6100
        const calendar_date date = qorv::series::gregorian_from_days(days);
        ASSERT_EQ(qorv::series::days_from_gregorian(date.year, date.month, date.day), days);
    }
    EXPECT_EQ(qorv::series::days_from_gregorian(1970, 1, 1), 0);
    // 10957 days to 2000-01-01 plus 31 and 29: a century year divisible by 400 keeps its leap day.
    EXPECT_EQ(qorv::series::days_from_gregorian(2000, 3, 1), 11017);
    EXPECT_EQ(qorv::series::days_from_gregorian(1582, 10, 15), -141427);
}

struct KnownDay {
    std::int64_t year;
    int month;
    int day; // proleptic Gregorian
    calendar_date julian;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the failing day, so it
// has to share KnownDay's namespace.
void PrintTo(const KnownDay &d, std::ostream *out) {
    *out << d.year << "-" << d.month << "-" << d.day;
}

class JulianCalendar : public testing::TestWithParam<KnownDay> {};

TEST_P(JulianCalendar, DateOfTheSameDay) {
    const KnownDay &d = GetParam();
    const calendar_date julian =
        qorv::series::julian_from_days(qorv::series::days_from_gregorian(d.year, d.month, d.day));
    EXPECT_EQ(julian.year, d.julian.year);
    EXPECT_EQ(julian.month, d.julian.month);
    EXPECT_EQ(julian.day, d.julian.day);
}

// The gap between the calendars changes sign: Julian dates run 10 days behind in 1582, agree on
// 200-03-01, and are 2 days ahead in year 1. 1900-03-13 gives a 29 February that only the Julian
// calendar has. Years count through zero, so 4713 BC is -4712.
INSTANTIATE_TEST_SUITE_P(
    Days, JulianCalendar,
    testing::Values(KnownDay{1582, 10, 15, {1582, 10, 5}}, KnownDay{1582, 10, 14, {1582, 10, 4}},
                    KnownDay{1, 1, 1, {1, 1, 3}}, KnownDay{200, 3, 1, {200, 3, 1}},
                    KnownDay{-4713, 11, 24, {-4712, 1, 1}}, // JD 0
                    KnownDay{1900, 3, 13, {1900, 2, 29}}, KnownDay{-2000, 2, 26, {-2000, 3, 14}}));

// Whatever calendar the fields are in, SPA's Julian day of them is the instant's own, from year
// -2000 to 6000 and on both sides of the calendar switch.
TEST(RecordCalendar, SpaJulianDayOfTheFieldsIsTheInstants) {
    // In Julian days this is 2440587.5 - 141427.5 = 2299160.0; the instants a quarter second
    // either side test the boundary itself.
    const double switch_noon = -12219336000.0; // 1582-10-14 12:00 UT
    const double instants[] = {-1.24e11,
                               -1e11,
                               -7.0e10,
                               -3e10,
                               switch_noon - 86400.0,
                               switch_noon - 0.25,
                               switch_noon,
                               switch_noon + 0.25,
                               switch_noon + 43200.0,
                               -1.0,
                               0.0,
                               1e9 + 0.5,
                               1.1e11,
                               1.2e11};
    for (const double t : instants) {
        for (const double delta_ut1 : {0.0, 0.9, -0.9}) {
            const record_fields f = qorv::series::record_fields_of(t, 0.0, delta_ut1);
            const double jd = qorv::libspa::julian_day(f.year, f.month, f.day, f.hour, f.minute,
                                                       f.second, delta_ut1, 0.0);
            // julian_day adds delta_ut1 to the seconds, so it is taken off again to get back to t.
            // A double near 2.4 million days resolves about 4e-5 s, well inside the 1e-3
            // tolerance.
            const double seconds = (jd - julian_day_of_epoch) * 86400.0 - delta_ut1;
            EXPECT_NEAR(seconds, t, 1e-3) << t << " " << delta_ut1;
        }
    }
}

// A day's record at every timezone, the days around the switch included: SPA's Julian day of
// the fields is the local midnight's instant, and that of the date at 0 h UT (which SPA's
// rise/transit/set reads) is the date's own.
TEST(RecordCalendar, SpaJulianDaysOfLocalMidnightsAtAnyTimezone) {
    const std::int64_t switch_day = qorv::series::days_from_gregorian(1582, 10, 15);
    for (std::int64_t days = switch_day - 3; days <= switch_day + 3; ++days) {
        for (int timezone = -14; timezone <= 14; ++timezone) {
            const double midnight = static_cast<double>(days) * 86400.0;
            // The first argument is local clock time, not UT. At timezone 14, midnight of
            // switch_day is 10:00 UT on 14 October, before the switch at noon, while the same date
            // at 0 h UT is after it; the calendar chosen for the fields has to satisfy both
            // checks.
            const record_fields f = qorv::series::record_fields_of(midnight, timezone, 0.0);
            const double jd = qorv::libspa::julian_day(f.year, f.month, f.day, f.hour, f.minute,
                                                       f.second, 0.0, timezone);
            EXPECT_NEAR((jd - julian_day_of_epoch) * 86400.0, midnight - timezone * 3600.0, 1e-3)
                << days << " at " << timezone;
            const double date_jd =
                qorv::libspa::julian_day(f.year, f.month, f.day, 0, 0, 0.0, 0.0, 0.0);
            EXPECT_NEAR((date_jd - julian_day_of_epoch) * 86400.0, midnight, 1e-3)
                << days << " at " << timezone;
        }
    }
}

TEST(RecordCalendar, ClockFields) {
    const record_fields f = qorv::series::record_fields_of(1e9 + 0.25, 0.0, 0.0);
    EXPECT_EQ(f.year, 2001); // 2001-09-09 01:46:40.25 UTC
    EXPECT_EQ(f.month, 9);
    EXPECT_EQ(f.day, 9);
    EXPECT_EQ(f.hour, 1);
    EXPECT_EQ(f.minute, 46);
    EXPECT_EQ(f.second, 40.25);
    // Negative times must round down to the previous day; truncating toward zero would leave day 0
    // with a negative clock.
    const record_fields before = qorv::series::record_fields_of(-0.5, 0.0, 0.0);
    EXPECT_EQ(before.year, 1969);
    EXPECT_EQ(before.hour, 23);
    EXPECT_EQ(before.second, 59.5);
    // Times a hair before midnight, down to a negative subnormal, are its instant to the
    // precision of the time of day.
    for (const double hair : {-1e-12, -2e-319, -5e-324}) {
        // Adding 86400 to -1e-12 rounds to exactly 86400, which must carry into the next day
        // instead of reading 24:00:00. The two subnormals divided by 86400 underflow to zero, so a
        // plain floor would not see them as negative.
        const record_fields at = qorv::series::record_fields_of(hair, 0.0, 0.0);
        EXPECT_EQ(at.year, 1970) << hair;
        EXPECT_EQ(at.month, 1) << hair;
        EXPECT_EQ(at.day, 1) << hair;
        EXPECT_EQ(at.hour, 0) << hair;
        EXPECT_EQ(at.minute, 0) << hair;
        EXPECT_EQ(at.second, 0.0) << hair;
    }
    // A year too large for int is held at INT_MAX, since converting an out-of-range double to an
    // integer is undefined.
    const record_fields far = qorv::series::record_fields_of(1e300, 0.0, 0.0);
    EXPECT_EQ(far.year, INT_MAX);
}

} // namespace
