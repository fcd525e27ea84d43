// The published example (Golden, Colorado, 2003-10-17 12:30:30 MST): every value of the
// report's Table A5.1 and of NREL's spa_tester output at its printed precision, the Julian
// days of Table A4.1, and the raw earth series sums of Table A5.1.
//
// Where Table A5.1 has a typo (H printed 11.105900, H' 11.10627 misprinted as 11.10629,
// E 14.641503) the value spa_tester prints (H) or the value of the published procedure
// (H' = H - delta alpha, E) is used. Rise/transit/set and the hour angles at the events are
// the published procedure's values for the refraction limit -(0.26667 + atmos_refract).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "spa.h"
#include "spa_engine.h"
#include "spa_worked_example_input.h"

namespace {

// Half a unit of the last printed digit, or a few units in the last place of the double
// where the value is printed with more digits than a double holds.
double printed_tolerance(double value, int decimals) {
    return std::fmax(0.5 * std::pow(10.0, -decimals), 4.0 * std::fabs(value) * 0x1p-52);
}

struct printed_value {
    const char *name;
    double spa_data::*field;
    double value;
    int decimals;
};

void PrintTo(const printed_value &v, std::ostream *os) { *os << v.name; }

class WorkedExample : public testing::TestWithParam<printed_value> {};

TEST_P(WorkedExample, FieldMatchesPrintedValue) {
    spa_data spa = worked_example_input(SPA_ALL);
    ASSERT_EQ(spa_calculate(&spa), 0);
    const printed_value &p = GetParam();
    EXPECT_NEAR(spa.*p.field, p.value, printed_tolerance(p.value, p.decimals));
}

INSTANTIATE_TEST_SUITE_P(
    TableA51AndTester, WorkedExample,
    testing::Values(printed_value{"jd", &spa_data::jd, 2452930.312847, 6},
                    printed_value{"l", &spa_data::l, 24.0182616917, 10},
                    printed_value{"b", &spa_data::b, -0.0001011219, 10},
                    printed_value{"r", &spa_data::r, 0.9965422974, 10},
                    printed_value{"theta", &spa_data::theta, 204.0182616917, 10},
                    printed_value{"beta", &spa_data::beta, 0.0001011219, 10},
                    printed_value{"del_psi", &spa_data::del_psi, -0.00399840, 8},
                    printed_value{"del_epsilon", &spa_data::del_epsilon, 0.00166657, 8},
                    printed_value{"epsilon", &spa_data::epsilon, 23.440465, 6},
                    printed_value{"lamda", &spa_data::lamda, 204.0085519281, 10},
                    printed_value{"alpha", &spa_data::alpha, 202.22741, 5},
                    printed_value{"delta", &spa_data::delta, -9.31434, 5},
                    printed_value{"h", &spa_data::h, 11.105902, 6},
                    printed_value{"h_prime", &spa_data::h_prime, 11.10627, 5},
                    printed_value{"alpha_prime", &spa_data::alpha_prime, 202.22704, 5},
                    printed_value{"delta_prime", &spa_data::delta_prime, -9.316179, 6},
                    printed_value{"zenith", &spa_data::zenith, 50.111622, 6},
                    printed_value{"azimuth", &spa_data::azimuth, 194.340241, 6},
                    printed_value{"incidence", &spa_data::incidence, 25.187000, 6},
                    printed_value{"eot", &spa_data::eot, 14.6415107708, 10},
                    printed_value{"srha", &spa_data::srha, -83.4963382424, 10},
                    printed_value{"ssha", &spa_data::ssha, 83.5242741085, 10},
                    printed_value{"sta", &spa_data::sta, 40.9544068245, 10},
                    printed_value{"suntransit", &spa_data::suntransit, 11.76804502943, 11},
                    printed_value{"sunrise", &spa_data::sunrise, 6.21206660928, 11},
                    printed_value{"sunset", &spa_data::sunset, 17.33866651444, 11}),
    [](const testing::TestParamInfo<printed_value> &p) { return p.param.name; });

// Intermediates the report does not print, recomputed independently to full precision; they
// agree with the published procedure to 5e-11.
INSTANTIATE_TEST_SUITE_P(
    UnprintedIntermediates, WorkedExample,
    testing::Values(printed_value{"jc", &spa_data::jc, 0.03792779869191517, 12},
                    printed_value{"jde", &spa_data::jde, 2452930.313622685, 9},
                    printed_value{"jce", &spa_data::jce, 0.037927819922933585, 12},
                    printed_value{"jme", &spa_data::jme, 0.0037927819922933584, 13},
                    printed_value{"x0", &spa_data::x0, 17185.86117906491, 9},
                    printed_value{"x1", &spa_data::x1, 1722.8932184613645, 9},
                    printed_value{"x2", &spa_data::x2, 18234.07570261127, 9},
                    printed_value{"x3", &spa_data::x3, 18420.07101228228, 9},
                    printed_value{"x4", &spa_data::x4, 51.686951165383405, 9},
                    printed_value{"epsilon0", &spa_data::epsilon0, 84379.672625185, 8},
                    printed_value{"del_tau", &spa_data::del_tau, -0.005711359293251811, 12},
                    printed_value{"nu0", &spa_data::nu0, 318.51557827281067, 9},
                    printed_value{"nu", &spa_data::nu, 318.5119098411589, 9},
                    printed_value{"xi", &spa_data::xi, 0.0024512534834335345, 12},
                    printed_value{"del_alpha", &spa_data::del_alpha, -0.00036853498416907995, 12},
                    printed_value{"e0", &spa_data::e0, 39.87204590383993, 9},
                    printed_value{"del_e", &spa_data::del_e, 0.01633207212310361, 9},
                    printed_value{"e", &spa_data::e, 39.88837797596304, 9},
                    printed_value{"azimuth_astro", &spa_data::azimuth_astro, 14.34024051024001,
                                  9}),
    [](const testing::TestParamInfo<printed_value> &p) { return p.param.name; });

// spa_tester prints sunrise and sunset as hh:mm:ss by truncating the local hours.
std::string truncated_clock(double hours) {
    const int h = static_cast<int>(hours);
    const int m = static_cast<int>(60.0 * (hours - h));
    const int s = static_cast<int>(60.0 * (60.0 * (hours - h) - m));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return text;
}

TEST(WorkedExampleTester, SunriseAndSunsetClockTimes) {
    spa_data spa = worked_example_input(SPA_ALL);
    ASSERT_EQ(spa_calculate(&spa), 0);
    EXPECT_EQ(truncated_clock(spa.sunrise), "06:12:43");
    EXPECT_EQ(truncated_clock(spa.sunset), "17:20:19");
}

// Table A5.1's raw series sums (1e-8 rad or 1e-8 AU) at the example's jme, from the library's
// evaluation and from the textbook one.
struct series_sum {
    qorv::libspa::terms::series series;
    const char *name;
    double value;
};

void PrintTo(const series_sum &s, std::ostream *os) { *os << s.name; }

class WorkedExampleSeries : public testing::TestWithParam<series_sum> {};

TEST_P(WorkedExampleSeries, RawSumMatchesPrintedValue) {
    spa_data spa = worked_example_input(SPA_ALL);
    ASSERT_EQ(spa_calculate(&spa), 0);
    const double x[5] = {spa.x0, spa.x1, spa.x2, spa.x3, spa.x4};
    qorv::libspa::periodic_sums library;
    qorv::libspa::library_periodic_sums(spa.jme, spa.jce, x, &library);
    qorv::libspa::periodic_sums textbook;
    qorv::libspa::textbook_periodic_sums(spa.jme, spa.jce, x, &textbook);
    const series_sum &s = GetParam();
    EXPECT_NEAR(library.earth[s.series], s.value, printed_tolerance(s.value, 6));
    EXPECT_NEAR(textbook.earth[s.series], s.value, printed_tolerance(s.value, 6));
}

using namespace qorv::libspa::terms;

INSTANTIATE_TEST_SUITE_P(
    TableA51, WorkedExampleSeries,
    testing::Values(series_sum{L0, "L0", 172067561.526586},
                    series_sum{L1, "L1", 628332010650.051147}, series_sum{L2, "L2", 61368.682493},
                    series_sum{L3, "L3", -26.902819}, series_sum{L4, "L4", -121.279536},
                    series_sum{L5, "L5", -0.999999}, series_sum{B0, "B0", -176.502688},
                    series_sum{B1, "B1", 3.067582}, series_sum{R0, "R0", 99653849.037796},
                    series_sum{R1, "R1", 100378.567146}, series_sum{R2, "R2", -1140.953507},
                    series_sum{R3, "R3", -141.115419}, series_sum{R4, "R4", 1.232361}),
    [](const testing::TestParamInfo<series_sum> &p) { return p.param.name; });

// Report Table A4.1 (UT, no time zone, no DUT1), both calendars.
struct julian_day_case {
    int year, month, day, hour, minute;
    double jd;
};

void PrintTo(const julian_day_case &c, std::ostream *os) {
    *os << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
}

class JulianDay : public testing::TestWithParam<julian_day_case> {};

TEST_P(JulianDay, MatchesTableA41) {
    const julian_day_case &c = GetParam();
    EXPECT_DOUBLE_EQ(
        qorv::libspa::julian_day(c.year, c.month, c.day, c.hour, c.minute, 0.0, 0.0, 0.0), c.jd)
        << c.year << "-" << c.month << "-" << c.day;
}

INSTANTIATE_TEST_SUITE_P(TableA41, JulianDay,
                         testing::Values(julian_day_case{2000, 1, 1, 12, 0, 2451545.0},
                                         julian_day_case{1999, 1, 1, 0, 0, 2451179.5},
                                         julian_day_case{1987, 1, 27, 0, 0, 2446822.5},
                                         julian_day_case{1987, 6, 19, 12, 0, 2446966.0},
                                         julian_day_case{1988, 1, 27, 0, 0, 2447187.5},
                                         julian_day_case{1988, 6, 19, 12, 0, 2447332.0},
                                         julian_day_case{1900, 1, 1, 0, 0, 2415020.5},
                                         julian_day_case{1600, 1, 1, 0, 0, 2305447.5},
                                         julian_day_case{1600, 12, 31, 0, 0, 2305812.5},
                                         julian_day_case{837, 4, 10, 7, 12, 2026871.8},
                                         julian_day_case{-123, 12, 31, 0, 0, 1676496.5},
                                         julian_day_case{-122, 1, 1, 0, 0, 1676497.5},
                                         julian_day_case{-1000, 7, 12, 12, 0, 1356001.0},
                                         julian_day_case{-1000, 2, 29, 0, 0, 1355866.5},
                                         julian_day_case{-1001, 8, 17, 21, 36, 1355671.4},
                                         julian_day_case{-4712, 1, 1, 12, 0, 0.0}));

} // namespace
