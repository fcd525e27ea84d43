// Input checks of spa_calculate: each code at its bounds, the order in which two bad inputs
// are reported, non-finite doubles failing their own field's check, nothing written on error,
// and the fields of unselected parts left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "spa.h"
#include "spa_worked_example_input.h"

namespace {

// Comparisons such as nan < low and nan > high are both false, so a range check that only looks
// for values outside its limits would let a NaN through. The NonFinite cases pin the rejection.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Elevation shows why infinity needs its own cases: 1e300 is accepted there, so no ordinary upper
// limit would catch it, yet inf must return 11.
constexpr double inf = std::numeric_limits<double>::infinity();

// One change to an otherwise valid record and the code it must produce. The record is rebuilt for
// each case, so cases cannot affect one another.
struct check_case {
    const char *name;
    // The selector decides which checks apply: a slope of 1000 passes with SPA_ZA but a slope just
    // over 360 fails with SPA_ZA_INC. An unknown selector such as 7 is expected to act like
    // SPA_ZA.
    int function;
    // A plain function pointer, so only lambdas without captures convert to it. The
    // namespace-scope constants nan and inf can still be used inside them.
    void (*change)(spa_data &);
    // 0 means accepted. The numbers do not follow the order of the checks: hour 24 with minute 1
    // and delta_ut1 2 must give 17, not 5, because delta_ut1 is tested before the hour 24 rule.
    int code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// check_case. It makes failures show the case's name rather than the bytes of the struct.
void PrintTo(const check_case &c, std::ostream *os) { *os << c.name; }

// Empty because it only ties the parameter type to the test body, which the Bounds, Order and
// NonFinite suites share.
class InputCheck : public testing::TestWithParam<check_case> {};

// Applies the case's change to a valid record, snapshots it, runs the calculation and compares the
// code. The snapshot must come after the change, or the change itself would count as a write.
TEST_P(InputCheck, ReturnsCodeAndWritesNothingOnError) {
    const check_case &c = GetParam();
    spa_data spa = worked_example_input(c.function);
    c.change(spa);
    spa_data before;
    // Copying bytes also carries over any padding, which plain assignment need not do and which
    // memcmp below would compare.
    std::memcpy(&before, &spa, sizeof spa); // bytewise, so NaN inputs compare equal
    EXPECT_EQ(spa_calculate(&spa), c.code);
    if (c.code != 0) {
        // Covers the whole record, outputs as well as inputs, so a result stored before a later
        // check fails is caught.
        EXPECT_EQ(std::memcmp(&spa, &before, sizeof spa), 0) << "record changed on error";
    } else {
        // Accepted input only has to give a finite zenith. The value itself is not judged here.
        EXPECT_TRUE(std::isfinite(spa.zenith));
    }
}

// A body with several assignments needs its own parentheses, because the preprocessor would
// otherwise split it at the commas: (s.month = 2, s.day = 31) arrives as one argument and runs as
// a comma expression.
#define CASE(name, function, body, code)                                                          \
    check_case {                                                                                  \
        name, function, [](spa_data &s) { body; }, code                                           \
    }

// Many values sit one representable double from a limit, to tell open limits from closed ones.
// Second 60 returns 6 while 59.999999999999993 passes, so that limit is open; delta_t 8000 passes
// while 8000.000000000001 returns 7, so that one is closed. Hour 24 is valid only as exactly
// 24:00:00: even 1e-300 seconds more returns 6.
INSTANTIATE_TEST_SUITE_P(
    Bounds, InputCheck,
    testing::Values(
        CASE("year_low", SPA_ZA, s.year = -2001, 1), CASE("year_min", SPA_ZA, s.year = -2000, 0),
        CASE("year_max", SPA_ZA, s.year = 6000, 0), CASE("year_high", SPA_ZA, s.year = 6001, 1),
        CASE("month_low", SPA_ZA, s.month = 0, 2), CASE("month_high", SPA_ZA, s.month = 13, 2),
        CASE("day_low", SPA_ZA, s.day = 0, 3), CASE("day_high", SPA_ZA, s.day = 32, 3),
        CASE("february_31_accepted", SPA_ZA, (s.month = 2, s.day = 31), 0),
        CASE("hour_low", SPA_ZA, s.hour = -1, 4), CASE("hour_high", SPA_ZA, s.hour = 25, 4),
        CASE("minute_low", SPA_ZA, s.minute = -1, 5),
        CASE("minute_high", SPA_ZA, s.minute = 60, 5),
        CASE("second_low", SPA_ZA, s.second = -1e-300, 6),
        CASE("second_60", SPA_ZA, s.second = 60, 6),
        CASE("second_below_60", SPA_ZA, s.second = 59.999999999999993, 0),
        CASE("hour_24_accepted", SPA_ZA, (s.hour = 24, s.minute = 0, s.second = 0), 0),
        CASE("hour_24_minute", SPA_ZA, (s.hour = 24, s.minute = 1, s.second = 0), 5),
        CASE("hour_24_second", SPA_ZA, (s.hour = 24, s.minute = 0, s.second = 1e-300), 6),
        CASE("pressure_low", SPA_ZA, s.pressure = -1e-300, 12),
        CASE("pressure_high", SPA_ZA, s.pressure = 5000.000000000001, 12),
        CASE("temperature_low", SPA_ZA, s.temperature = -273, 13),
        CASE("temperature_above_low", SPA_ZA, s.temperature = -272.99999999999994, 0),
        CASE("temperature_high", SPA_ZA, s.temperature = 6000.000000000001, 13),
        CASE("delta_ut1_low", SPA_ZA, s.delta_ut1 = -1, 17),
        CASE("delta_ut1_high", SPA_ZA, s.delta_ut1 = 1, 17),
        CASE("delta_t_max", SPA_ZA, s.delta_t = 8000, 0),
        CASE("delta_t_high", SPA_ZA, s.delta_t = 8000.000000000001, 7),
        CASE("delta_t_low", SPA_ZA, s.delta_t = -8000.000000000001, 7),
        CASE("timezone_high", SPA_ZA, s.timezone = 18.000000000000004, 8),
        CASE("longitude_low", SPA_ZA, s.longitude = -180.00000000000003, 9),
        CASE("latitude_high", SPA_ZA, s.latitude = 90.000000000000014, 10),
        CASE("latitude_pole", SPA_ALL, s.latitude = 90, 0),
        CASE("atmos_refract_high", SPA_ZA, s.atmos_refract = 5.000000000000001, 16),
        CASE("elevation_low", SPA_ZA, s.elevation = -6500000.000000001, 11),
        CASE("elevation_huge", SPA_ZA, s.elevation = 1e300, 0),
        CASE("slope_high_inc", SPA_ZA_INC, s.slope = 360.00000000000006, 14),
        CASE("slope_high_all", SPA_ALL, s.slope = -360.00000000000006, 14),
        CASE("slope_ignored_za", SPA_ZA, s.slope = 1000, 0),
        CASE("slope_ignored_rts", SPA_ZA_RTS, s.slope = 1000, 0),
        CASE("azm_rotation_high_inc", SPA_ZA_INC, s.azm_rotation = 361, 15),
        CASE("azm_rotation_ignored_rts", SPA_ZA_RTS, s.azm_rotation = -1000, 0),
        CASE("unknown_selector_like_za", 7, s.slope = 1000, 0)),
    [](const testing::TestParamInfo<check_case> &p) { return p.param.name; });

// Two bad inputs: the first check in the published order wins.
INSTANTIATE_TEST_SUITE_P(
    Order, InputCheck,
    testing::Values(
        CASE("year_before_month", SPA_ZA, (s.year = 7000, s.month = 0), 1),
        CASE("second_before_pressure", SPA_ZA, (s.second = 60, s.pressure = -1), 6),
        CASE("pressure_before_temperature", SPA_ZA, (s.pressure = -1, s.temperature = -300), 12),
        CASE("temperature_before_delta_ut1", SPA_ZA, (s.temperature = -300, s.delta_ut1 = 2), 13),
        CASE("delta_ut1_before_hour_24", SPA_ZA, (s.hour = 24, s.minute = 1, s.delta_ut1 = 2), 17),
        CASE("hour_24_minute_before_second", SPA_ZA, (s.hour = 24, s.minute = 5, s.second = 5), 5),
        CASE("hour_24_second_before_delta_t", SPA_ZA,
             (s.hour = 24, s.minute = 0, s.second = 1, s.delta_t = 9000), 6),
        CASE("delta_t_before_timezone", SPA_ZA, (s.delta_t = 9000, s.timezone = 19), 7),
        CASE("timezone_before_longitude", SPA_ZA, (s.timezone = 19, s.longitude = 200), 8),
        CASE("longitude_before_latitude", SPA_ZA, (s.longitude = 200, s.latitude = 100), 9),
        CASE("latitude_before_atmos_refract", SPA_ZA, (s.latitude = 100, s.atmos_refract = 6), 10),
        CASE("atmos_refract_before_elevation", SPA_ZA, (s.atmos_refract = 6, s.elevation = -7e6),
             16),
        CASE("elevation_before_slope", SPA_ALL, (s.elevation = -7e6, s.slope = 400), 11),
        CASE("slope_before_azm_rotation", SPA_ALL, (s.slope = 400, s.azm_rotation = 400), 14)),
    [](const testing::TestParamInfo<check_case> &p) { return p.param.name; });

// A non-finite double fails its own field's check, in that check's place in the order.
INSTANTIATE_TEST_SUITE_P(
    NonFinite, InputCheck,
    testing::Values(
        CASE("second_nan", SPA_ZA, s.second = nan, 6),
        CASE("second_nan_at_hour_24", SPA_ZA, (s.hour = 24, s.minute = 0, s.second = nan), 6),
        CASE("pressure_nan", SPA_ZA, s.pressure = nan, 12),
        CASE("temperature_nan", SPA_ZA, s.temperature = nan, 13),
        CASE("delta_ut1_nan", SPA_ZA, s.delta_ut1 = nan, 17),
        CASE("delta_t_nan", SPA_ZA, s.delta_t = nan, 7),
        CASE("timezone_nan", SPA_ZA, s.timezone = nan, 8),
        CASE("longitude_inf", SPA_ZA, s.longitude = inf, 9),
        CASE("longitude_nan", SPA_ZA, s.longitude = nan, 9),
        CASE("latitude_nan", SPA_ZA, s.latitude = nan, 10),
        CASE("atmos_refract_nan", SPA_ZA, s.atmos_refract = nan, 16),
        CASE("elevation_nan", SPA_ZA, s.elevation = nan, 11),
        CASE("elevation_plus_inf", SPA_ZA, s.elevation = inf, 11),
        CASE("slope_nan_inc", SPA_ZA_INC, s.slope = nan, 14),
        CASE("slope_nan_ignored_za", SPA_ZA, s.slope = nan, 0),
        CASE("azm_rotation_nan_all", SPA_ALL, s.azm_rotation = nan, 15),
        CASE("azm_rotation_inf_ignored_rts", SPA_ZA_RTS, s.azm_rotation = -inf, 0),
        CASE("year_before_nan_elevation", SPA_ZA, (s.year = 7000, s.elevation = nan), 1),
        CASE("nan_second_before_pressure", SPA_ZA, (s.second = nan, s.pressure = -1), 6),
        CASE("temperature_before_nan_delta_ut1", SPA_ZA, (s.temperature = 7000, s.delta_ut1 = nan),
             13),
        CASE("nan_latitude_before_elevation", SPA_ZA, (s.latitude = nan, s.elevation = -7e6), 10)),
    [](const testing::TestParamInfo<check_case> &p) { return p.param.name; });

#undef CASE

// Which fields each selector writes; the others keep what the caller left in them.
struct selector_case {
    const char *name;
    int function;
    // Whether the call must overwrite incidence; false means it must keep the caller's value.
    bool incidence;
    // Whether the fields listed in rts_fields must be overwritten. One flag is enough because they
    // are written together or not at all.
    bool rise_transit_set;
};

void PrintTo(const selector_case &c, std::ostream *os) { *os << c.name; }

class SelectedParts : public testing::TestWithParam<selector_case> {};

// Detects writes by filling outputs with a marker value before the call and looking for the marker
// afterwards.
TEST_P(SelectedParts, WritesOnlySelectedParts) {
    const selector_case &c = GetParam();
    // Must differ from the computed results, since an output that happened to equal it would look
    // unwritten.
    constexpr double untouched = 12345.0;
    spa_data spa = worked_example_input(c.function);
    // Pointers to members let one list drive both the filling and the checking, so a field added
    // here gets both.
    double spa_data::*const rts_fields[] = {
        &spa_data::eot,        &spa_data::srha,    &spa_data::ssha,  &spa_data::sta,
        &spa_data::suntransit, &spa_data::sunrise, &spa_data::sunset};
    for (double spa_data::*field : rts_fields) {
        spa.*field = untouched;
    }
    spa.incidence = untouched;
    spa.zenith = spa.azimuth = spa.azimuth_astro = spa.jd = spa.e = untouched;
    spa_data before;
    // Only the bytes before jd are compared at the end. That relies on spa_data declaring its
    // inputs ahead of jd; an input placed after it would go unchecked.
    std::memcpy(&before, &spa, sizeof spa);

    // Fatal, because a rejected record is left unwritten and the checks below would then fail for
    // the wrong reason.
    ASSERT_EQ(spa_calculate(&spa), 0);
    EXPECT_NE(spa.zenith, untouched);
    EXPECT_NE(spa.azimuth, untouched);
    EXPECT_NE(spa.azimuth_astro, untouched);
    EXPECT_NE(spa.jd, untouched);
    EXPECT_NE(spa.e, untouched);
    // Comparing two booleans tests both directions: with SPA_ZA incidence must still be 12345,
    // with SPA_ZA_INC it must have changed.
    EXPECT_EQ(spa.incidence != untouched, c.incidence);
    for (double spa_data::*field : rts_fields) {
        EXPECT_EQ(spa.*field != untouched, c.rise_transit_set);
    }
    // The inputs are never written.
    EXPECT_EQ(std::memcmp(&spa, &before, offsetof(spa_data, jd)), 0);
}

// The four selectors cover the combinations of the two optional parts. The unknown value -1 must
// write neither, just as SPA_ZA does.
INSTANTIATE_TEST_SUITE_P(Selectors, SelectedParts,
                         testing::Values(selector_case{"za", SPA_ZA, false, false},
                                         selector_case{"za_inc", SPA_ZA_INC, true, false},
                                         selector_case{"za_rts", SPA_ZA_RTS, false, true},
                                         selector_case{"all", SPA_ALL, true, true},
                                         selector_case{"unknown", -1, false, false}),
                         [](const testing::TestParamInfo<selector_case> &p) {
                             // Becomes part of the test's name, so it must be unique in the suite
                             // and hold only letters, digits and underscores.
                             return p.param.name;
                         });

} // namespace
