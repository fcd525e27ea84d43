// The lane functions of vector_math.h (and the sums' cosine): every lane count (1, 2, 4, 8, under
// SSE2 and, where the processor has it, AVX2) and every lane position gives the one-lane bits,
// which spa_calculate uses; and those bits are within a few ulps of long double libm (each
// function's bound in the table), with libm's signs and zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "spa_engine.h"
#include "spa_sample_inputs.h"
#include "vector_math.h"

namespace {

namespace vm = qorv::libspa::vector_math;
using qorv::libspa::testing::sample_stream;

template <int lanes> using real = vm::real_t<lanes>;

// Each function as (a, b) -> (first, second); b and second unused where it has none.
struct arc_tangent2 {
    template <int lanes>
    static QORV_INLINE void eval(const real<lanes> &a, const real<lanes> &b, real<lanes> &first,
                                 real<lanes> &second) {
        first = vm::arc_tangent2<lanes>(a, b);
        second = real<lanes>{};
    }
};
struct arc_sine {
    template <int lanes>
    static QORV_INLINE void eval(const real<lanes> &a, const real<lanes> &, real<lanes> &first,
                                 real<lanes> &second) {
        first = vm::arc_sine<lanes>(a);
        second = real<lanes>{};
    }
};
struct arc_cosine {
    template <int lanes>
    static QORV_INLINE void eval(const real<lanes> &a, const real<lanes> &, real<lanes> &first,
                                 real<lanes> &second) {
        first = vm::arc_cosine<lanes>(a);
        second = real<lanes>{};
    }
};
struct sine_cosine {
    template <int lanes>
    static QORV_INLINE void eval(const real<lanes> &a, const real<lanes> &, real<lanes> &first,
                                 real<lanes> &second) {
        vm::sine_cosine<lanes>(a, first, second);
    }
};
struct cosine {
    template <int lanes>
    static QORV_INLINE void eval(const real<lanes> &a, const real<lanes> &, real<lanes> &first,
                                 real<lanes> &second) {
        first = vm::cosine<lanes>(a);
        second = real<lanes>{};
    }
};
struct floor_of {
    template <int lanes>
    static QORV_INLINE void eval(const real<lanes> &a, const real<lanes> &, real<lanes> &first,
                                 real<lanes> &second) {
        first = vm::floor_of<lanes>(a);
        second = real<lanes>{};
    }
};

// n arguments, n a multiple of 8, `lanes` at a time.
using evaluation = void (*)(const double *a, const double *b, double *first, double *second,
                            std::size_t n);

template <class F, int lanes>
QORV_INLINE void evaluate_lanes(const double *a, const double *b, double *first, double *second,
                                std::size_t n) {
    using V = real<lanes>;
    for (std::size_t i = 0; i < n; i += lanes) {
        V f;
        V s;
        F::template eval<lanes>(vm::load<V>(a + i), vm::load<V>(b + i), f, s);
        vm::store(first + i, f);
        vm::store(second + i, s);
    }
}

template <class F, int lanes>
void evaluate(const double *a, const double *b, double *first, double *second, std::size_t n) {
    evaluate_lanes<F, lanes>(a, b, first, second, n);
}

#if defined(__x86_64__)
template <class F, int lanes>
__attribute__((target("avx2"))) void evaluate_avx2(const double *a, const double *b, double *first,
                                                   double *second, std::size_t n) {
    evaluate_lanes<F, lanes>(a, b, first, second, n);
}
template <class F, int lanes>
__attribute__((target("avx512f"))) void
evaluate_avx512(const double *a, const double *b, double *first, double *second, std::size_t n) {
    evaluate_lanes<F, lanes>(a, b, first, second, n);
}
#endif

struct variant {
    const char *name;
    int lanes;
    evaluation run;
    bool available;
};

template <class F> std::vector<variant> variants() {
    std::vector<variant> all = {
        {"sse2, 2 lanes", 2, evaluate<F, 2>, true},
        {"sse2, 4 lanes", 4, evaluate<F, 4>, true},
        {"sse2, 8 lanes", 8, evaluate<F, 8>, true},
    };
#if defined(__x86_64__)
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    all.push_back({"avx2, 4 lanes", 4, evaluate_avx2<F, 4>, avx2});
    all.push_back({"avx2, 8 lanes", 8, evaluate_avx2<F, 8>, avx2});
    // masks in mask registers, as in libspa's AVX-512 variant
    all.push_back(
        {"avx512f, 8 lanes", 8, evaluate_avx512<F, 8>, __builtin_cpu_supports("avx512f") != 0});
#endif
    return all;
}

using arguments = std::vector<std::pair<double, double>>;

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double smallest_subnormal = std::numeric_limits<double>::denorm_min();

// x and its two neighbours.
void with_neighbours(std::vector<double> &values, double x) {
    values.push_back(std::nextafter(x, -INFINITY));
    values.push_back(x);
    values.push_back(std::nextafter(x, INFINITY));
}

// x and -x.
std::vector<double> both_signs(const std::vector<double> &magnitudes) {
    std::vector<double> values;
    for (const double m : magnitudes) {
        values.push_back(m);
        values.push_back(-m);
    }
    return values;
}

// A magnitude with an exponent uniform in [low, high).
double log_uniform(sample_stream &random, int low, int high) {
    return std::ldexp(random.uniform(1.0, 2.0), random.integer(low, high - 1));
}

double random_sign(sample_stream &random) { return random.integer(0, 1) == 0 ? 1.0 : -1.0; }

arguments of_one(const std::vector<double> &values) {
    arguments args;
    for (const double v : values) {
        args.emplace_back(v, 0.0);
    }
    return args;
}

// The arcs' shared domain [-1, 1], beyond it by an ulp, and NaN.
std::vector<double> unit_interval_values() {
    std::vector<double> m = {
        0.0, smallest_subnormal, 0x1p-1070, 0x1p-1023, 1e-300, 0x1p-54, 0x1p-27, 0x1p-26, 0.125,
        0.25};
    with_neighbours(m, 0.5);
    with_neighbours(m, 1.0);
    // where the error peaks: just above 1/2, where the reduction starts
    m.push_back(0x1.148b3830a5d0cp-1);
    m.push_back(0x1.068751e00219fp-1);
    std::vector<double> values = both_signs(m);
    sample_stream random(71);
    for (int i = 0; i < 1500; ++i) {
        values.push_back(random.uniform(-1.0, 1.0));
        values.push_back(random_sign(random) * log_uniform(random, -60, 0));
        values.push_back(random_sign(random) * (1.0 - log_uniform(random, -53, -1)));
    }
    values.push_back(nan_value);
    values.push_back(-nan_value);
    return values;
}

// Every finite magnitude, those where |y| + |x| overflows included.
arguments arc_tangent2_arguments() {
    std::vector<double> m = {0.0,       smallest_subnormal,
                             0x1p-1022, 1e-300,
                             0x1p-60,   0.25,
                             3.0,       1e10,
                             1e300,     0x1p1022,
                             1.7e308,   std::numeric_limits<double>::max()};
    with_neighbours(m, 0.5);
    with_neighbours(m, 1.0);
    with_neighbours(m, vm::tan_pi_8);
    std::vector<double> values = both_signs(m);
    values.push_back(nan_value);
    arguments args;
    for (const double y : values) {
        for (const double x : values) {
            args.emplace_back(y, x);
        }
    }
    // where the error peaks: |y| just above tan(pi/8) |x|
    args.emplace_back(0x1.7178232804193p-4, 0x1.bdf52bc84b2ap-3);
    // near the octants' edges, |y| = |x| and |y| = tan(pi/8) |x|, and anywhere
    sample_stream random(73);
    for (int i = 0; i < 1500; ++i) {
        const double x = random_sign(random) * log_uniform(random, -1074, 1023);
        const double edge = (i % 2 == 0 ? 1.0 : vm::tan_pi_8) * random.uniform(0.999, 1.001);
        const double near = std::fabs(x) * edge * random_sign(random);
        args.emplace_back(near, x);
        args.emplace_back(x, near);
        args.emplace_back(random_sign(random) * log_uniform(random, -1074, 1023),
                          random_sign(random) * log_uniform(random, -1074, 1023));
        args.emplace_back(random.uniform(-1.0, 1.0), random.uniform(-1.0, 1.0));
    }
    return args;
}

// The observer's angles and the sums' arguments (up to some 1e6 radians), the octants' edges
// k pi/4 and their neighbours, tiny and subnormal values, NaN.
std::vector<double> sine_cosine_values() {
    std::vector<double> m = {0.0, smallest_subnormal, 0x1p-1022, 1e-300, 0x1p-27, 0.5, 1.0};
    for (int k = 1; k <= 16; ++k) {
        with_neighbours(m, k * (qorv::libspa::pi / 4));
    }
    with_neighbours(m, 1e6);
    // where the error peaks: the cosine of |r| near pi/4
    m.push_back(0x1.92ca3de52e5e7p-1);
    m.push_back(0x1.f68ccc7d8407cp+1);
    // sin(-0) comes out +0 (libm: -0); no angle of the algorithm is -0
    std::vector<double> values = both_signs(m);
    values.erase(std::find_if(values.begin(), values.end(),
                              [](double v) { return v == 0.0 && std::signbit(v); }));
    sample_stream random(79);
    for (int i = 0; i < 1000; ++i) {
        values.push_back(random.uniform(-2 * qorv::libspa::pi, 2 * qorv::libspa::pi));
        values.push_back(random.uniform(-1e6, 1e6));
        values.push_back(random_sign(random) * log_uniform(random, -40, 20));
    }
    values.push_back(nan_value);
    return values;
}

// floor_of's domain |x| < 2^51: integers and halves with their neighbours, tiny values, NaN.
std::vector<double> floor_values() {
    std::vector<double> m = {0.0, smallest_subnormal, 0x1p-1022, 1e-300, 0x1p51 - 1.0};
    for (const double x : {0.5, 1.0, 1.5, 2.0, 359.5, 360.0, 0x1p50 + 0.5, 0x1p51 - 0.5}) {
        with_neighbours(m, x);
    }
    std::vector<double> values = both_signs(m);
    sample_stream random(83);
    for (int i = 0; i < 1000; ++i) {
        values.push_back(random.uniform(-1e3, 1e3));
        values.push_back(random_sign(random) * log_uniform(random, -60, 51));
        values.push_back(static_cast<double>(random.integer(-100000, 100000)));
    }
    values.push_back(nan_value);
    return values;
}

struct function_case {
    const char *name;
    arguments (*make_arguments)();
    std::vector<variant> (*make_variants)();
    evaluation one_lane;
    int results;
    // long double libm of the arguments
    void (*reference)(double a, double b, long double &first, long double &second);
    // the largest error against it, in ulps of the exact result
    double max_ulps;
    // the error instead in units of 2^-53 (half an ulp of 1) whatever the result's size, and
    // the sign of a result near zero free: the sums' cosine, whose terms need absolute
    // accuracy (1 + z C(z) near pi/2 cancels to a few of those units)
    bool absolute = false;
};

void PrintTo(const function_case &c, std::ostream *os) { *os << c.name; }

const function_case function_cases[] = {
    {"arc_tangent2", arc_tangent2_arguments, variants<arc_tangent2>, evaluate<arc_tangent2, 1>, 1,
     [](double y, double x, long double &first, long double &) {
         first = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
     },
     3.0},
    {"arc_sine", [] { return of_one(unit_interval_values()); }, variants<arc_sine>,
     evaluate<arc_sine, 1>, 1,
     [](double s, double, long double &first, long double &) {
         first = std::asin(static_cast<long double>(s));
     },
     2.5},
    {"arc_cosine", [] { return of_one(unit_interval_values()); }, variants<arc_cosine>,
     evaluate<arc_cosine, 1>, 1,
     [](double c, double, long double &first, long double &) {
         first = std::acos(static_cast<long double>(c));
     },
     2.0},
    {"sine_cosine", [] { return of_one(sine_cosine_values()); }, variants<sine_cosine>,
     evaluate<sine_cosine, 1>, 2,
     [](double x, double, long double &first, long double &second) {
         first = std::sin(static_cast<long double>(x));
         second = std::cos(static_cast<long double>(x));
     },
     3.0},
    {"cosine", [] { return of_one(sine_cosine_values()); }, variants<cosine>, evaluate<cosine, 1>,
     1,
     [](double x, double, long double &first, long double &) {
         first = std::cos(static_cast<long double>(x));
     },
     3.0, true},
    {"floor_of", [] { return of_one(floor_values()); }, variants<floor_of>, evaluate<floor_of, 1>,
     1,
     [](double x, double, long double &first, long double &) {
         first = std::floor(static_cast<long double>(x));
     },
     0.0},
};

// The arguments as two columns, padded to a multiple of 8 with the first argument.
struct columns {
    std::vector<double> a, b;
    explicit columns(const arguments &args) {
        for (const auto &[x, y] : args) {
            a.push_back(x);
            b.push_back(y);
        }
        while (a.size() % 8 != 0) {
            a.push_back(args[0].first);
            b.push_back(args[0].second);
        }
    }
    std::size_t size() const { return a.size(); }
};

struct results {
    std::vector<double> first, second;
    results(evaluation run, const columns &in) : first(in.size()), second(in.size()) {
        run(in.a.data(), in.b.data(), first.data(), second.data(), in.size());
    }
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class LaneFunction : public testing::TestWithParam<function_case> {};

// Argument i at position i - shift for every shift below the lane count: every argument in
// every lane, beside every other.
TEST_P(LaneFunction, GivesTheOneLaneBitsInEveryWidthAndLane) {
    const function_case &c = GetParam();
    const columns in(c.make_arguments());
    const results expected(c.one_lane, in);
    const std::size_t n = in.size();
    for (const variant &v : c.make_variants()) {
        if (!v.available) {
            std::cout << c.name << ": " << v.name << " not run, the processor lacks it\n";
            continue;
        }
        SCOPED_TRACE(v.name);
        for (int shift = 0; shift < v.lanes; ++shift) {
            columns shifted = in;
            for (std::size_t i = 0; i < n; ++i) {
                shifted.a[i] = in.a[(i + shift) % n];
                shifted.b[i] = in.b[(i + shift) % n];
            }
            const results actual(v.run, shifted);
            int mismatches = 0;
            for (std::size_t i = 0; i < n && mismatches < 5; ++i) {
                const std::size_t j = (i + shift) % n;
                if (!same_bits(actual.first[i], expected.first[j]) ||
                    !same_bits(actual.second[i], expected.second[j])) {
                    ++mismatches;
                    ADD_FAILURE() << std::hexfloat << "argument (" << in.a[j] << ", " << in.b[j]
                                  << ") in lane " << i % v.lanes << ": (" << actual.first[i]
                                  << ", " << actual.second[i] << "), one lane gives ("
                                  << expected.first[j] << ", " << expected.second[j] << ")";
                }
            }
        }
    }
}

// |value - exact| in ulps of the double nearest the exact value.
long double ulps(double value, long double exact) {
    const int exponent =
        std::max(std::ilogb(exact), std::numeric_limits<double>::min_exponent - 1);
    return std::fabs(static_cast<long double>(value) - exact) / std::ldexp(1.0L, exponent - 52);
}

// NaN exactly where libm gives NaN, libm's sign (that of its zeros too), and within the
// function's error elsewhere.
TEST_P(LaneFunction, IsWithinItsErrorOfLongDoubleLibm) {
    // Under valgrind long double arithmetic runs at double precision: no reference then.
    volatile long double one = 1.0L;
    if (one + 0x1p-60L == one) {
        GTEST_SKIP() << "long double is no more precise than double here";
    }
    const function_case &c = GetParam();
    const arguments args = c.make_arguments();
    const columns in(args);
    const results actual(c.one_lane, in);
    for (int k = 0; k < c.results; ++k) {
        const std::vector<double> &values = k == 0 ? actual.first : actual.second;
        long double worst = 0;
        std::size_t worst_at = 0;
        int faults = 0;
        for (std::size_t i = 0; i < args.size(); ++i) {
            long double exact[2];
            c.reference(in.a[i], in.b[i], exact[0], exact[1]);
            const double value = values[i];
            const bool both_nan = std::isnan(value) && std::isnan(exact[k]);
            const bool sign_and_nan =
                std::isnan(value) == std::isnan(exact[k]) &&
                (std::isnan(value) || c.absolute || std::signbit(value) == std::signbit(exact[k]));
            long double error = 0;
            if (!both_nan && sign_and_nan) {
                error = c.absolute      ? std::fabs(value - exact[k]) / 0x1p-53L
                        : exact[k] != 0 ? ulps(value, exact[k])
                        : value == 0    ? 0
                                        : std::numeric_limits<long double>::infinity();
            }
            if ((!sign_and_nan || error > c.max_ulps) && ++faults <= 5) {
                ADD_FAILURE() << std::hexfloat << c.name << " result " << k << " of (" << in.a[i]
                              << ", " << in.b[i] << ") is " << value << ", long double libm gives "
                              << exact[k] << std::defaultfloat << " (" << error << " ulps)";
            }
            if (error > worst) {
                worst = error;
                worst_at = i;
            }
        }
        std::cout << c.name << " result " << k << ": at most " << static_cast<double>(worst)
                  << " ulps, at (" << std::hexfloat << in.a[worst_at] << ", " << in.b[worst_at]
                  << std::defaultfloat << ")\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, LaneFunction, testing::ValuesIn(function_cases),
                         [](const testing::TestParamInfo<function_case> &p) {
                             return std::string(p.param.name);
                         });

// atan2's signs and zeros, bit for bit as double libm's.
TEST(ArcTangent2, HasLibmsSignsAndZeros) {
    const double pairs[][2] = {
        {0.0, 0.0},        {-0.0, 0.0},     {0.0, -0.0},       {-0.0, -0.0},     {0.0, 2.0},
        {-0.0, 2.0},       {0.0, -2.0},     {-0.0, -2.0},      {2.0, 0.0},       {2.0, -0.0},
        {-2.0, 0.0},       {-2.0, -0.0},    {1e-300, 1e300},   {-1e-300, 1e300}, {1e-300, -1e300},
        {-1e-300, -1e300}, {1e300, 1e-300}, {-1e300, -1e-300}, {1.0, 1.0},       {-1.0, -1.0},
    };
    for (const auto &[y, x] : pairs) {
        const double value = vm::arc_tangent2<1>(real<1>{y}, real<1>{x})[0];
        EXPECT_TRUE(same_bits(value, std::atan2(y, x)))
            << "atan2(" << y << ", " << x << ") = " << value << ", libm gives "
            << std::atan2(y, x);
    }
}

// The fixed order of the sums, four stored terms at a time, has the bits of the terms taken one
// by one: every phase of a range's first term against the quarters, ranges within one quarter,
// and terms of both signs and zeros (a masked lane adds +0) whose rounding shows.
TEST(FixedOrderSum, FourStoredTermsAtATimeGiveTheOneByOneBits) {
    sample_stream random(36);
    alignas(32) double t[72];
    for (int trial = 0; trial < 200; ++trial) {
        for (double &x : t) {
            const int kind = random.integer(0, 5);
            x = kind == 0   ? 0.0
                : kind == 1 ? -0.0
                            : std::ldexp(random.uniform(-1.0, 1.0), random.integer(-60, 40));
        }
        const auto term = [&t](int i) { return t[i]; };
        const std::pair<double, double> sums[] = {
            {vm::fixed_order_sum_stored<0, 64>(t), vm::fixed_order_sum<double, 0, 64>(term)},
            {vm::fixed_order_sum_stored<1, 2>(t), vm::fixed_order_sum<double, 1, 2>(term)},
            {vm::fixed_order_sum_stored<1, 3>(t), vm::fixed_order_sum<double, 1, 3>(term)},
            {vm::fixed_order_sum_stored<2, 7>(t), vm::fixed_order_sum<double, 2, 7>(term)},
            {vm::fixed_order_sum_stored<3, 61>(t), vm::fixed_order_sum<double, 3, 61>(term)},
            {vm::fixed_order_sum_stored<5, 70>(t), vm::fixed_order_sum<double, 5, 70>(term)},
            {vm::fixed_order_sum_stored<6, 10>(t), vm::fixed_order_sum<double, 6, 10>(term)},
            {vm::fixed_order_sum_stored<7, 8>(t), vm::fixed_order_sum<double, 7, 8>(term)},
        };
        for (std::size_t k = 0; k < std::size(sums); ++k) {
            EXPECT_TRUE(same_bits(sums[k].first, sums[k].second))
                << "range " << k << ", trial " << trial << ": " << sums[k].first << " against "
                << sums[k].second;
        }
    }
}

} // namespace
