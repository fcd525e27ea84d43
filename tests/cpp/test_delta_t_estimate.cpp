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

TEST(DeltaTEstimate, LongTermParabolaOutsideTheExpressions) {
    EXPECT_DOUBLE_EQ(qorv::series::estimated_delta_t(-2000), -20 + 32 * 38.2 * 38.2);
    EXPECT_DOUBLE_EQ(qorv::series::estimated_delta_t(3000), -20 + 32 * 11.8 * 11.8);
}

TEST(DeltaTEstimate, DecimalYearIsTheMiddleOfTheMonth) {
    EXPECT_DOUBLE_EQ(qorv::series::decimal_year(2000, 1), 2000 + 0.5 / 12);
    EXPECT_DOUBLE_EQ(qorv::series::decimal_year(-500, 12), -500 + 11.5 / 12);
}

} // namespace
