/*
 * Checks how instants and texts become the six civil fields of a LocalDateTime. Table-driven
 * suites cover splitting an instant, parsing accepted texts, refusing bad ones without touching
 * the stored state, and rendering an instant in the zone TZ names. The expected instants come from
 * a separate calendar calculation here, so the tested code isn't checked against itself. The zone
 * suite changes the process-wide TZ and has to put it back after each case.
 */
#include "concrete_algorithm.h"

#include "local_datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

using qorv::LocalDateTime;
using qorv::Ticks;
using qorv::TimePoint;

namespace {

// A tick is 100 ns, so the largest fraction within a second is 9999999 ticks.
constexpr std::int64_t ticks_per_second = 10000000;
// The year field is unsigned, so a negative year is expected as its value modulo 2^32: -44 becomes
// 4294967252.
constexpr std::uint32_t pattern_of(std::int32_t year) { return static_cast<std::uint32_t>(year); }

// Seconds from 1970-01-01 to the first second of a proleptic Gregorian year.
std::int64_t seconds_at_new_year(std::int64_t year) {
    // Days from civil, for January 1st.
    const std::int64_t y = year - 1;
    // Division in C++ truncates toward zero, so a negative y is shifted first to get the floor.
    // For y = -1 this gives era -1 and yoe 399; plain division would give era 0 and a yoe of -1,
    // outside its range.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;                         // [0, 399]
    // Years are counted from March, which puts January 1st 306 days into the year before; hence
    // the year - 1 above. For 1970, y is 1969, era 4, yoe 369 and doe 135080; 4 * 146097 + 135080
    // is 719468, which the next line cancels to 0.
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + 306; // March 1st based
    return (era * 146097 + doe - 719468) * 86400;
}

// One instant, in ticks from 1970-01-01 00:00:00, with the civil fields it has to split into; what
// is printed when the case fails.
struct SplitCase {
    const char *what;
    std::int64_t ticks;
    LocalDateTime fields;
};

class Split : public testing::TestWithParam<SplitCase> {};

// No zone takes part: the ticks are split as they stand, so the result doesn't depend on TZ.
TEST_P(Split, GivesTheCivilFields) {
    EXPECT_EQ(qorv::split_into_fields(TimePoint{Ticks{GetParam().ticks}}), GetParam().fields)
        << GetParam().what;
}

// The tick before the epoch demands rounding down rather than toward zero, which would give 1970.
// Adding 59 days to January 1st separates leap years from common ones: it lands on February 29th
// in 2000 and 2024 but on March 1st in 1900.
INSTANTIATE_TEST_SUITE_P(
    Edges, Split,
    testing::Values(SplitCase{"one tick before the epoch", -1, {1969, 12, 31, 23, 59, 59}},
                    SplitCase{"the epoch", 0, {1970, 1, 1, 0, 0, 0}},
                    SplitCase{"fraction truncated, not carried",
                              59 * ticks_per_second + 9999999,
                              {1970, 1, 1, 0, 0, 59}},
                    SplitCase{"leap day 2024",
                              (seconds_at_new_year(2024) + 59 * 86400) * ticks_per_second,
                              {2024, 2, 29, 0, 0, 0}},
                    SplitCase{"leap day 2000",
                              (seconds_at_new_year(2000) + 59 * 86400) * ticks_per_second,
                              {2000, 2, 29, 0, 0, 0}},
                    SplitCase{"no leap day 1900",
                              (seconds_at_new_year(1900) + 59 * 86400) * ticks_per_second,
                              {1900, 3, 1, 0, 0, 0}},
                    SplitCase{"first second of -9999",
                              seconds_at_new_year(-9999) * ticks_per_second,
                              {pattern_of(-9999), 1, 1, 0, 0, 0}},
                    SplitCase{"last second of -9999",
                              (seconds_at_new_year(-9998) - 1) * ticks_per_second,
                              {pattern_of(-9999), 12, 31, 23, 59, 59}},
                    SplitCase{"first second of 9999",
                              seconds_at_new_year(9999) * ticks_per_second,
                              {9999, 1, 1, 0, 0, 0}},
                    SplitCase{"last tick of 9999",
                              seconds_at_new_year(10000) * ticks_per_second - 1,
                              {9999, 12, 31, 23, 59, 59}}));

struct ParseCase {
    const char *text;
    LocalDateTime fields;
};

class ParseAccepts : public testing::TestWithParam<ParseCase> {};

// Starts from a fresh algorithm, so the flag checked at the end can only have been set by the
// parsed text.
TEST_P(ParseAccepts, StoresTheWrittenFields) {
    ConcreteAlgorithm algorithm{};
    algorithm.set_local_datetime(std::string{GetParam().text});
    EXPECT_EQ(algorithm.get_local_datetime(), GetParam().fields) << GetParam().text;
    EXPECT_TRUE(algorithm.has_set_local_datetime());
}

// Rounding to 100 ns happens before the fraction is dropped: 45.9999999 is already a whole number
// of ticks and stays 45, while 5.99999999 rounds up to 6.0000000 and so gives second 6.
INSTANTIATE_TEST_SUITE_P(Texts, ParseAccepts,
                         testing::Values(
                             // plain and one-digit fields
                             ParseCase{"2023-06-21 12:30:45", {2023, 6, 21, 12, 30, 45}},
                             ParseCase{"2023-6-1 7:5:3", {2023, 6, 1, 7, 5, 3}},
                             // the fraction is rounded to 100 ns, then dropped
                             ParseCase{"2023-06-21 12:30:45.9999999", {2023, 6, 21, 12, 30, 45}},
                             ParseCase{"2023-06-21 12:30:5.99999999", {2023, 6, 21, 12, 30, 6}},
                             // trailing text ignored, no offset applied
                             ParseCase{"2023-06-21 12:30:45+09:00", {2023, 6, 21, 12, 30, 45}},
                             ParseCase{"2023-06-21 12:30:45Z", {2023, 6, 21, 12, 30, 45}},
                             ParseCase{"2023-06-21 12:30:45 and more", {2023, 6, 21, 12, 30, 45}},
                             // the space matches any run of white space, also none
                             ParseCase{"2023-06-21   12:30:45", {2023, 6, 21, 12, 30, 45}},
                             ParseCase{"2023-06-21\t\n12:30:45", {2023, 6, 21, 12, 30, 45}},
                             ParseCase{"2023-06-2112:30:45", {2023, 6, 21, 12, 30, 45}},
                             // calendar edges and signs
                             ParseCase{"2024-02-29 00:00:00", {2024, 2, 29, 0, 0, 0}},
                             ParseCase{"0000-01-01 00:00:00", {0, 1, 1, 0, 0, 0}},
                             ParseCase{"+2023-06-21 12:30:45", {2023, 6, 21, 12, 30, 45}},
                             ParseCase{"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59}},
                             ParseCase{"-9999-01-01 00:00:00", {pattern_of(-9999), 1, 1, 0, 0, 0}},
                             ParseCase{"-0044-03-15 12:00:00", {4294967252U, 3, 15, 12, 0, 0}}));

class ParseRejects : public testing::TestWithParam<const char *> {};

// Stores known fields first, so that a failed parse which had overwritten some of them would show
// in the last check.
TEST_P(ParseRejects, ThrowsWithTheTextAndKeepsTheState) {
    ConcreteAlgorithm algorithm{};
    // Six different values, so that a swapped or partly replaced field can't go unnoticed.
    algorithm.set_local_datetime(LocalDateTime{1, 2, 3, 4, 5, 6});
    const std::string text = GetParam();
    try {
        algorithm.set_local_datetime(text);
        // FAIL records the failure and returns from the test, so an accepted text doesn't reach
        // the state check below.
        FAIL() << "accepted '" << text << "'";
    } catch (const std::invalid_argument &error) {
        // The message quotes the whole text unchanged, including any bytes that aren't ASCII.
        EXPECT_EQ(std::string{error.what()}, "Mismatched datetime string: '" + text + "'");
    }
    EXPECT_EQ(algorithm.get_local_datetime(), (LocalDateTime{1, 2, 3, 4, 5, 6}));
}

// February 29th in 2023 and April 31st have fields within their own ranges, so only a check
// against the month's length refuses them. The escape \310 is one byte of value 200, negative
// where char is signed, which a digit test has to cope with.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseRejects,
    testing::Values("", "2023-06-21T12:30:45", " 2023-06-21 12:30:45", "2023/06/21 12:30:45",
                    "12345-01-01 00:00:00", "2023-02-29 00:00:00", "2023-04-31 00:00:00",
                    "2023-13-01 00:00:00", "2023-06-21 24:00:00", "2023-06-21 12:60:00",
                    "2023-06-21 12:30:60", "2023-06-21 12:30", "2023-06-21 12:30:",
                    // seconds that begin with no digit
                    "2024-02-29 0:0:\310", "2023-06-21 12:30:x5", "2023-06-21 12:30: 5"));

// The C library renders the instant, so every form of TZ counts, and a zone's daylight-saving
// rule holds beyond its last listed transition.
struct ZoneCase {
    const char *tz;
    std::int64_t utc_seconds;
    LocalDateTime expected;
};

// TZ belongs to the whole process, so the fixture saves it before each case and restores it
// afterwards; otherwise the last zone would leak into later tests.
class LocalFields : public testing::TestWithParam<ZoneCase> {
  protected:
    void SetUp() override {
        const char *saved = std::getenv("TZ");
        // Copies the text, because the pointer from getenv may no longer be valid once the test
        // calls setenv.
        saved_ = saved != nullptr ? std::optional<std::string>{saved} : std::nullopt;
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            // A variable that was absent is removed again, since an empty TZ doesn't mean the same
            // as none.
            unsetenv("TZ");
        }
        // Makes the C library reread TZ, as changing the variable alone may leave the previous
        // zone in use.
        tzset();
    }

  private:
    // Empty when TZ was not set before the case.
    std::optional<std::string> saved_;
};

TEST_P(LocalFields, FollowTz) {
    setenv("TZ", GetParam().tz, 1);
    tzset();
    // Takes the last tick of the second, so a conversion that rounded would give the next second.
    // For utc_seconds -1 the sum is -1 tick, which still belongs to 23:59:59 of 1969-12-31.
    const auto instant = TimePoint{Ticks{GetParam().utc_seconds * ticks_per_second + 9999999}};
    EXPECT_EQ(qorv::local_fields_of(instant), GetParam().expected);
}

// 2023-06-21 03:00:00 UTC, and 2038-07-01 18:00:00 UTC (summer time in Denver: 12:00 MDT).
const std::int64_t june_2023 = seconds_at_new_year(2023) + 171 * 86400 + 3 * 3600;
// 181 days lead from January 1st to July 1st in a common year. The instant lies beyond 2^31
// seconds, so it doesn't fit a signed 32-bit time.
const std::int64_t july_2038 = seconds_at_new_year(2038) + 181 * 86400 + 18 * 3600;

// POSIX zone texts count hours west of Greenwich, so JST-9 is nine hours ahead of UTC. With the
// March and November rules, EST5EDT is four hours behind in June, which moves 03:00 UTC to 23:00
// on the day before.
INSTANTIATE_TEST_SUITE_P(
    Zones, LocalFields,
    testing::Values(ZoneCase{":Asia/Tokyo", june_2023, {2023, 6, 21, 12, 0, 0}},
                    ZoneCase{
                        ":/usr/share/zoneinfo/Asia/Tokyo", june_2023, {2023, 6, 21, 12, 0, 0}},
                    ZoneCase{"JST-9", june_2023, {2023, 6, 21, 12, 0, 0}},
                    ZoneCase{"EST5EDT,M3.2.0,M11.1.0", june_2023, {2023, 6, 20, 23, 0, 0}},
                    ZoneCase{"America/Denver", july_2038, {2038, 7, 1, 12, 0, 0}},
                    ZoneCase{"UTC", -1, {1969, 12, 31, 23, 59, 59}}));

} // namespace
