#include "delta_t_estimate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PrintedValue {
    double year;
    double delta_t;   // seconds, as printed beside the expressions
    double tolerance; // the printed precision, or the expressions' fit to the printed table
};

void PrintTo(const PrintedValue &v, std::ostream *out) { *out << "year " << v.year; }

class PrintedDeltaT : public testing::TestWithParam<PrintedValue> {};

// The expressions reproduce the table of Delta T printed with them.
TEST_P(PrintedDeltaT, AgreesWithThePublishedTable) {
    EXPECT_NEAR(qorv::series::estimated_delta_t(GetParam().year), GetParam().delta_t,
                GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Years, PrintedDeltaT,
    testing::Values(PrintedValue{-500, 17190, 20}, PrintedValue{0, 10580, 10},
                    PrintedValue{200, 8640, 10}, PrintedValue{500, 5710, 10},
                    PrintedValue{1000, 1570, 10}, PrintedValue{1500, 200, 10},
                    PrintedValue{1600, 120, 1}, PrintedValue{1700, 9, 1},
                    PrintedValue{1750, 13, 1}, PrintedValue{1800, 14, 1}, PrintedValue{1850, 7, 1},
                    PrintedValue{1900, -3, 1}, PrintedValue{1950, 29.07, 1e-9},
                    PrintedValue{1960, 33.2, 0.5}, PrintedValue{1975, 45.45, 1e-9},
                    PrintedValue{1990, 56.9, 0.5}, PrintedValue{2000, 63.86, 1e-9},
                    PrintedValue{2005, 64.7, 0.5}));

// The pieces meet: no jump of more than a few seconds where one expression hands over to the
// next (a swapped line or a misplaced parenthesis shows as a jump of many seconds).
TEST(DeltaTEstimate, ContinuousAtEveryBoundary) {
    for (const double boundary : {-500.0, 500.0, 1600.0, 1700.0, 1800.0, 1860.0, 1900.0, 1920.0,
                                  1941.0, 1961.0, 1986.0, 2005.0, 2050.0, 2150.0}) {
        const double before = qorv::series::estimated_delta_t(std::nextafter(boundary, -1e9));
        const double after = qorv::series::estimated_delta_t(boundary);
        EXPECT_NEAR(before, after, 2.0) << "at " << boundary;
    }
}

struct IntervalBound {
    double year;  // where the publication hands over from one expression to the next
    double below; // the earlier expression at year - 0.001, seconds
    double above; // the later one at year + 0.001
};

void PrintTo(const IntervalBound &b, std::ostream *out) { *out << "bound " << b.year; }

class DeltaTIntervals : public testing::TestWithParam<IntervalBound> {};

// Each expression holds on its published interval: just inside either side of every bound, the
// value is that interval's expression (evaluated exactly from the published coefficients), which
// differs from its neighbour's there by 1e-4 s or more.
TEST_P(DeltaTIntervals, EachExpressionOnItsPublishedInterval) {
    EXPECT_NEAR(qorv::series::estimated_delta_t(GetParam().year - 0.001), GetParam().below, 1e-6);
    EXPECT_NEAR(qorv::series::estimated_delta_t(GetParam().year + 0.001), GetParam().above, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, DeltaTIntervals,
    testing::Values(IntervalBound{-500.0, 17203.6948480032, 17203.638251361786},
                    IntervalBound{500.0, 5710.141531741972, 5710.034753490048},
                    IntervalBound{1600.0, 120.2515562734715, 119.99901918468014},
                    IntervalBound{1700.0, 8.991964591104324, 8.830160294071634},
                    IntervalBound{1800.0, 13.756556099156368, 13.71966755986531},
                    IntervalBound{1860.0, 7.569445858351425, 7.620573448262806},
                    IntervalBound{1900.0, -2.703074714491412, -2.7885059408877035},
                    IntervalBound{1920.0, 21.187389556111665, 21.200844853902094},
                    IntervalBound{1941.0, 24.771841092994705, 24.773721078436523},
                    IntervalBound{1961.0, 33.54980718304421, 33.580236671104245},
                    IntervalBound{1986.0, 54.867378075542426, 54.87818316103564},
                    IntervalBound{2005.0, 64.72038590724114, 64.670953065589},
                    IntervalBound{2050.0, 93.000118935589, 93.0020348032},
                    IntervalBound{2150.0, 328.4773252032, 328.4821120032}));

TEST(DeltaTEstimate, LongTermParabolaOutsideTheExpressions) {
    EXPECT_DOUBLE_EQ(qorv::series::estimated_delta_t(-2000), -20 + 32 * 38.2 * 38.2);
    EXPECT_DOUBLE_EQ(qorv::series::estimated_delta_t(3000), -20 + 32 * 11.8 * 11.8);
}

TEST(DeltaTEstimate, DecimalYearIsTheMiddleOfTheMonth) {
    EXPECT_DOUBLE_EQ(qorv::series::decimal_year(2000, 1), 2000 + 0.5 / 12);
    EXPECT_DOUBLE_EQ(qorv::series::decimal_year(-500, 12), -500 + 11.5 / 12);
}

} // namespace
