// spa_calculate's fast evaluation against the textbook one (calculate_textbook: the
// published procedure with every periodic term through its own libm call) on the benchmarks'
// sample inputs, the vector widths of the fast sums giving the same bits, no heap allocation
// in spa_calculate, and inputs far outside the physical range taking the published path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "spa.h"
#include "spa_engine.h"
#include "spa_output_fields.h"
#include "spa_sample_inputs.h"
#include "spa_series.h"

namespace {

using qorv::libspa::testing::sample_inputs;

// Difference of two values of a field, across the wrap of the angles limited to [0, 360) and
// of the local hours.
double difference(quantity kind, double a, double b) {
    const double d = std::fabs(a - b);
    const double period = period_of(kind);
    return period > 0.0 ? std::fmin(d, period - d) : d;
}

class AgainstTextbook : public testing::TestWithParam<int> {};

TEST_P(AgainstTextbook, EveryFieldWithin1e9OnTheBenchmarkInputs) {
    int compared = 0;
    for (const spa_data &input : sample_inputs(GetParam())) {
        spa_data fast = input;
        spa_data textbook = input;
        ASSERT_EQ(spa_calculate(&fast), 0);
        ASSERT_EQ(qorv::libspa::calculate_textbook(&textbook), 0);
        for (const spa_output_field &f : spa_output_fields) {
            const double d = difference(f.kind, fast.*f.field, textbook.*f.field);
            EXPECT_LE(d, 1e-9) << f.name << " for " << input.year << "-" << input.month << "-"
                               << input.day << " " << input.hour << ":" << input.minute
                               << ", latitude " << input.latitude;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 1024);
}

INSTANTIATE_TEST_SUITE_P(Selectors, AgainstTextbook, testing::Values(SPA_ZA, SPA_ALL),
                         [](const testing::TestParamInfo<int> &p) {
                             return p.param == SPA_ZA ? "za" : "all";
                         });

using qorv::libspa::periodic_sums;
using qorv::libspa::vector_width;

class VectorWidth : public testing::TestWithParam<vector_width> {};

TEST_P(VectorWidth, GivesTheSameBitsAsSse2) {
    if (!qorv::libspa::vector_width_available(GetParam())) {
        GTEST_SKIP() << "not supported by this processor";
    }
    for (spa_data spa : sample_inputs(SPA_ZA, 256)) {
        ASSERT_EQ(spa_calculate(&spa), 0);
        const double x[5] = {spa.x0, spa.x1, spa.x2, spa.x3, spa.x4};
        periodic_sums wide;
        periodic_sums narrow;
        qorv::libspa::library_periodic_sums_with(GetParam(), spa.jme, spa.jce, x, &wide);
        qorv::libspa::library_periodic_sums_with(vector_width::sse2, spa.jme, spa.jce, x, &narrow);
        ASSERT_EQ(std::memcmp(&wide, &narrow, sizeof wide), 0) << "jme " << spa.jme;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, VectorWidth,
                         testing::Values(vector_width::scalar, vector_width::avx2,
                                         vector_width::avx512),
                         [](const testing::TestParamInfo<vector_width> &p) {
                             return p.param == vector_width::scalar ? "scalar"
                                    : p.param == vector_width::avx2 ? "avx2"
                                                                    : "avx512";
                         });

// The process computes at the width QORV_VECTOR_WIDTH names, where the processor has it, and
// otherwise at its widest with the reason given; CTest runs this suite under each width.
TEST(ProcessVectorWidth, IsTheOneTheEnvironmentNames) {
    const char *asked = std::getenv("QORV_VECTOR_WIDTH");
    const std::string widest = qorv::libspa::vector_width_available(vector_width::avx512)
                                   ? "avx512"
                               : qorv::libspa::vector_width_available(vector_width::avx2) ? "avx2"
                                                                                          : "sse2";
    if (asked == nullptr || asked[0] == '\0') {
        EXPECT_EQ(spa_vector_width(), widest);
        EXPECT_EQ(spa_vector_width_refusal(), nullptr);
        return;
    }
    if (spa_vector_width_refusal() != nullptr) {
        EXPECT_EQ(spa_vector_width(), widest);
        EXPECT_NE(std::string(spa_vector_width_refusal()).find(asked), std::string::npos);
        GTEST_SKIP() << spa_vector_width_refusal();
    }
    EXPECT_EQ(spa_vector_width(), std::string(asked));
}

TEST(SpaCalculate, AllocatesNothing) {
    std::vector<spa_data> records;
    for (const int function : {SPA_ZA, SPA_ZA_INC, SPA_ZA_RTS, SPA_ALL}) {
        for (const spa_data &spa : sample_inputs(function, 64)) {
            records.push_back(spa);
        }
    }
    const int before = allocations_so_far();
    for (spa_data &spa : records) {
        spa_calculate(&spa);
    }
    EXPECT_EQ(allocations_so_far() - before, 0);
}

// Inputs where the published procedure amplifies its own rounding enormously get the published
// operations and sums, and so NREL's own figures.
struct sensitive_case {
    const char *name;
    void (*change)(spa_data &);
};

void PrintTo(const sensitive_case &c, std::ostream *os) { *os << c.name; }

class RoundingSensitive : public testing::TestWithParam<sensitive_case> {};

TEST_P(RoundingSensitive, TakesThePublishedPath) {
    spa_data spa = sample_inputs(SPA_ALL, 1)[0];
    GetParam().change(spa);
    spa_data textbook = spa;
    ASSERT_EQ(spa_calculate(&spa), 0);
    ASSERT_EQ(qorv::libspa::calculate_textbook(&textbook), 0);
    EXPECT_EQ(std::memcmp(&spa, &textbook, sizeof spa), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RoundingSensitive,
    testing::Values(sensitive_case{"near_absolute_zero",
                                   [](spa_data &s) { s.temperature = -272.99999999999994; }},
                    sensitive_case{"refraction_limit_5", [](spa_data &s) { s.atmos_refract = 5; }},
                    sensitive_case{"far_above_the_earth",
                                   [](spa_data &s) { s.elevation = 1e300; }}),
    [](const testing::TestParamInfo<sensitive_case> &p) { return p.param.name; });

} // namespace
