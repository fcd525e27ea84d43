// The arithmetic that the evaluation of the sums many terms at a time (fast_sums.cpp) and many
// records at a time (series_sums.cpp) share, so that both give the same bits: the vector
// types, the polynomial cosine and sine, and the order in which the terms are summed; and the
// functions of the observer's steps (observer_steps.h), one lane in spa_calculate and many in
// the blocks of observer_block.cpp.
//
// Every function works lane by lane with the same IEEE operations in the same order, whatever
// the number of lanes and the instruction set the includer compiles for (-ffp-contract=off, no
// FMA), so a lane's result depends on that lane's argument alone: the same bits in every
// variant and in every arrangement of the arguments into lanes.
#pragma once

#include <cstring>

#include "spa_terms.h"

// Vectors wider than the variant's registers, passed between the inlined helpers, make GCC and
// Clang warn about the AVX-512 calling convention; none of them crosses a real call.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#define QORV_INLINE inline __attribute__((always_inline))

namespace qorv::libspa::vector_math {

// A vector of `lanes` doubles (and the same bits as unsigned integers); the compiler maps it
// onto as many registers as the variant needs, which also interleaves independent chains.
template <int lanes> struct vec {
    typedef double real __attribute__((vector_size(lanes * sizeof(double))));
    typedef unsigned long long bits __attribute__((vector_size(lanes * sizeof(double))));
};

template <class V> QORV_INLINE V load(const double *p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V> QORV_INLINE void store(double *p, const V &v) { std::memcpy(p, &v, sizeof v); }

template <class To, class From> QORV_INLINE To bit_cast(const From &v) {
    static_assert(sizeof(To) == sizeof(From));
    To u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// pi/2 = pi_2_hi + pi_2_mid + pi_2_lo; hi and mid have 30 significant bits, so q * pi_2_hi and
// q * pi_2_mid are exact for |q| < 2^23.
constexpr double pi_2_hi = 0x1.921fb54p+0;
constexpr double pi_2_mid = 0x1.10b46118p-30;
constexpr double pi_2_lo = 0x1.313198a2e037p-61;
constexpr double one_over_pi = 0x1.45f306dc9c883p-2;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
// Adding and subtracting 1.5 * 2^52 rounds to the nearest integer (for |t| < 2^51) and leaves
// that integer's two lowest bits as the sum's two lowest bits.
constexpr double round_shift = 0x1.8p52;

// r = x - q pi/2, in three steps.
template <class V> QORV_INLINE V reduced(const V &x, const V &q) {
    return ((x - q * pi_2_hi) - q * pi_2_mid) - q * pi_2_lo;
}

// pi = pi_hi + pi_lo: pi_hi has 30 significant bits, so k * pi_hi is exact for |k| < 2^22;
// pi_lo is the rest to 3e-26.
constexpr double pi_hi = 2.0 * pi_2_hi;
constexpr double pi_lo = 0x1.10b4611a62633p-29;

// From libspa/tools/fit_polynomials.py: cos(r) = 1 + z C(z), z = r^2, |r| <= pi/2, within
// 1.6e-17 (a seventh of an ulp of 1) before rounding.
constexpr double cos_coefficients[8] = {
    -0.5,
    0.04166666666666634,
    -0.0013888888888860709,
    2.4801587292446213e-05,
    -2.755731776732053e-07,
    2.0876630867422994e-09,
    -1.1464689885720029e-11,
    4.6276759850181716e-14,
};

// z^(2^m): z, z^2, z^4, ... by squaring.
template <int m, class V> QORV_INLINE V power_of_two(const V &z) {
    if constexpr (m == 0) {
        return z;
    } else {
        const V half = power_of_two<m - 1>(z);
        return half * half;
    }
}

// c[0] + c[1] z + ... + c[n - 1] z^(n - 1) by Estrin's scheme: short dependency chains, so
// that many lanes are in flight. The lower 2^m coefficients (2^m < n, the largest) plus the
// upper ones times z^(2^m), each half the same way.
template <int n, class V> QORV_INLINE V estrin(const double *c, const V &z) {
    static_assert(n >= 1);
    if constexpr (n == 1) {
        return V{} + c[0];
    } else if constexpr (n == 2) {
        return z * c[1] + c[0];
    } else {
        constexpr int m = n > 8 ? 3 : n > 4 ? 2 : 1;
        constexpr int low = 1 << m;
        if constexpr (n - low == 1) {
            return estrin<low>(c, z) + power_of_two<m>(z) * c[low];
        } else {
            return estrin<low>(c, z) + estrin<n - low>(c + low, z) * power_of_two<m>(z);
        }
    }
}

// c[0] + c[1] z + ... + c[n - 1] z^(n - 1), n = 8, 11 or 13.
template <int lanes, int n>
QORV_INLINE typename vec<lanes>::real polynomial(const double (&c)[n],
                                                 const typename vec<lanes>::real &z) {
    static_assert(n == 8 || n == 11 || n == 13);
    return estrin<n>(c, z);
}

// cos(x) = (-1)^k cos(r), r = x - k pi in [-pi/2, pi/2], reduced in two steps (the second's
// rounding is below 1e-19 for the sums' arguments, |x| < 2e6); cos(r) = 1 + z C(z) with the n
// coefficients c of C (n = 0: cos(r) = 1), so cos(0) is exactly 1.
template <int lanes, int n>
QORV_INLINE typename vec<lanes>::real cosine_with(const double *c,
                                                  const typename vec<lanes>::real &x) {
    using V = typename vec<lanes>::real;
    using B = typename vec<lanes>::bits;
    const V shifted = x * one_over_pi + round_shift;
    V cos_r = V{} + 1.0;
    if constexpr (n > 0) {
        const V k = shifted - round_shift;
        const V r = (x - k * pi_hi) - k * pi_lo;
        const V z = r * r;
        cos_r = z * estrin<n>(c, z) + 1.0;
    }
    const B k_odd = bit_cast<B>(shifted) & 1u;
    return bit_cast<V>(bit_cast<B>(cos_r) ^ (k_odd << 63));
}

// cos(x) within about an ulp.
template <int lanes>
QORV_INLINE typename vec<lanes>::real cosine(const typename vec<lanes>::real &x) {
    return cosine_with<lanes, 8>(cos_coefficients, x);
}

// sin(x) and cos(x) from sin(r) and cos(r), x = r + n pi/2, `shifted` holding n mod 4 in its
// two lowest bits: n mod 4 = 0: (sin r, cos r); 1: (cos r, -sin r); 2: (-sin r, -cos r);
// 3: (-cos r, sin r).
template <int lanes>
QORV_INLINE void of_quadrant(const typename vec<lanes>::real &shifted,
                             const typename vec<lanes>::real &sin_r,
                             const typename vec<lanes>::real &cos_r,
                             typename vec<lanes>::real &sin_x, typename vec<lanes>::real &cos_x) {
    using V = typename vec<lanes>::real;
    using B = typename vec<lanes>::bits;
    const B n_bits = bit_cast<B>(shifted);
    const B odd = n_bits & 1u;
    const B swap = B{} - odd; // all ones where n is odd
    const B sin_bits = bit_cast<B>(sin_r);
    const B cos_bits = bit_cast<B>(cos_r);
    const B first = (sin_bits & ~swap) | (cos_bits & swap);
    const B second = (cos_bits & ~swap) | (sin_bits & swap);
    const B second_bit = (n_bits >> 1) & 1u;
    sin_x = bit_cast<V>(first ^ (second_bit << 63));
    cos_x = bit_cast<V>(second ^ ((second_bit ^ odd) << 63));
}

// sin(x) and cos(x): x = r + n pi/2, r in [-pi/4, pi/4], sin(r) and cos(r) by their Taylor
// series to r^17 and r^16 (first dropped terms below 1e-17), then exchanged and negated
// according to n mod 4.
template <int lanes>
QORV_INLINE void sine_cosine(const typename vec<lanes>::real &x, typename vec<lanes>::real &sin_x,
                             typename vec<lanes>::real &cos_x) {
    using V = typename vec<lanes>::real;
    const V shifted = x * two_over_pi + round_shift;
    const V n = shifted - round_shift;
    const V r = reduced(x, n);
    // Estrin's scheme in z = r^2, as in cosine().
    const V z = r * r;
    const V z2 = z * z;
    const V z4 = z2 * z2;
    const V s01 = z * 0.008333333333333333 - 0.16666666666666666;
    const V s23 = z * 2.7557319223985893e-06 - 0.0001984126984126984;
    const V s45 = z * 1.6059043836821613e-10 - 2.505210838544172e-08;
    const V s67 = z * 2.8114572543455206e-15 - 7.647163731819816e-13;
    const V s = (s01 + s23 * z2) + (s45 + s67 * z2) * z4;
    const V sin_r = r + (r * z) * s;
    const V c01 = z * -0.5 + 1.0;
    const V c23 = z * -0.001388888888888889 + 0.041666666666666664;
    const V c45 = z * -2.755731922398589e-07 + 2.48015873015873e-05;
    const V c67 = z * -1.1470745597729725e-11 + 2.08767569878681e-09;
    const V c8 = V{} + 4.779477332387385e-14;
    const V cos_r = ((c01 + c23 * z2) + (c45 + c67 * z2) * z4) + c8 * (z4 * z4);
    of_quadrant<lanes>(shifted, sin_r, cos_r, sin_x, cos_x);
}

// sin(x) and cos(x) as sine_cosine reduces them, sin(r) = r + r z S(z) and cos(r) = 1 + z K(z)
// with the ns coefficients s of S and the nc coefficients k of K (none: sin(r) = r, cos(r) = 1).
template <int lanes, int ns, int nc>
QORV_INLINE void
sine_cosine_with(const double *s, const double *k, const typename vec<lanes>::real &x,
                 typename vec<lanes>::real &sin_x, typename vec<lanes>::real &cos_x) {
    using V = typename vec<lanes>::real;
    const V shifted = x * two_over_pi + round_shift;
    const V n = shifted - round_shift;
    const V r = reduced(x, n);
    const V z = r * r;
    V sin_r = r;
    if constexpr (ns > 0) {
        sin_r = r + (r * z) * estrin<ns>(s, z);
    }
    V cos_r = V{} + 1.0;
    if constexpr (nc > 0) {
        cos_r = z * estrin<nc>(k, z) + 1.0;
    }
    of_quadrant<lanes>(shifted, sin_r, cos_r, sin_x, cos_x);
}

// ---------------------------------------------------------------------------------------
// The functions of the observer's steps, lane by lane: masks, selection, floor, and the arc
// tangent and arc sine, all from IEEE operations alone (division and square root included,
// which are correctly rounded), so a lane gets the same bits in any variant and in the
// one-lane form spa_calculate uses.

template <int lanes> struct lane_types {
    using real = typename vec<lanes>::real;
    using bits = typename vec<lanes>::bits;
    // what a comparison of two reals gives: all ones where it holds
    using mask = decltype(real{} < real{});
};

template <int lanes> using real_t = typename vec<lanes>::real;
template <int lanes> using mask_t = typename lane_types<lanes>::mask;

// a where m, b elsewhere
template <int lanes>
QORV_INLINE real_t<lanes> select(const mask_t<lanes> &m, const real_t<lanes> &a,
                                 const real_t<lanes> &b) {
    if constexpr (lanes == 1) {
        return m[0] != 0 ? a : b;
    } else {
        using B = typename vec<lanes>::bits;
        const B where = bit_cast<B>(m);
        return bit_cast<real_t<lanes>>((bit_cast<B>(a) & where) | (bit_cast<B>(b) & ~where));
    }
}

template <int lanes> QORV_INLINE bool any_of(const mask_t<lanes> &m) {
    if constexpr (lanes == 1) {
        return m[0] != 0;
    }
    long long values[lanes];
    static_assert(sizeof values == sizeof m);
    std::memcpy(values, &m, sizeof m);
    long long any = 0;
    for (int j = 0; j < lanes; ++j) {
        any |= values[j];
    }
    return any != 0;
}

constexpr unsigned long long sign_bit = 1ull << 63;

template <int lanes> QORV_INLINE real_t<lanes> absolute(const real_t<lanes> &x) {
    if constexpr (lanes == 1) {
        return real_t<1>{__builtin_fabs(x[0])};
    }
    using B = typename vec<lanes>::bits;
    return bit_cast<real_t<lanes>>(bit_cast<B>(x) & ~sign_bit);
}

// |magnitude| with the sign of `sign`
template <int lanes>
QORV_INLINE real_t<lanes> with_sign_of(const real_t<lanes> &magnitude, const real_t<lanes> &sign) {
    if constexpr (lanes == 1) {
        return real_t<1>{__builtin_copysign(magnitude[0], sign[0])};
    }
    using B = typename vec<lanes>::bits;
    return bit_cast<real_t<lanes>>((bit_cast<B>(magnitude) & ~sign_bit) |
                                   (bit_cast<B>(sign) & sign_bit));
}

template <int lanes> QORV_INLINE real_t<lanes> square_root(const real_t<lanes> &x) {
    double values[lanes];
    store(values, x);
    for (int j = 0; j < lanes; ++j) {
        values[j] = __builtin_sqrt(values[j]);
    }
    return load<real_t<lanes>>(values);
}

// std::floor for |x| < 2^51 (all the observer's angles are far below), -0 and NaN included.
template <int lanes> QORV_INLINE real_t<lanes> floor_of(const real_t<lanes> &x) {
    using V = real_t<lanes>;
    if constexpr (lanes == 1) {
        return V{__builtin_floor(x[0])}; // exact, so the same bits
    }
    using B = typename vec<lanes>::bits;
    const V nearest = (x + round_shift) - round_shift;
    const V below = select<lanes>(nearest > x, nearest - 1.0, nearest);
    // -0 floors to -0; every other x whose floor is zero is positive
    const B negative_zero = bit_cast<B>(x) & sign_bit & bit_cast<B>(below == 0.0);
    return bit_cast<V>(bit_cast<B>(below) | negative_zero);
}

// m pi/4 for m = 1..4 as a double and the rest; pi/2 too.
constexpr double quarter_pi_hi[5] = {0.0, 0x1.921fb54442d18p-1, 0x1.921fb54442d18p+0,
                                     0x1.2d97c7f3321d2p+1, 0x1.921fb54442d18p+1};
constexpr double quarter_pi_lo[5] = {0.0, 0x1.1a62633145c07p-55, 0x1.1a62633145c07p-54,
                                     0x1.a79394c9e8a0ap-54, 0x1.1a62633145c07p-53};
constexpr double half_pi_hi = quarter_pi_hi[2];
constexpr double half_pi_lo = quarter_pi_lo[2];
constexpr double tan_pi_8 = 0x1.a827999fcef32p-2;

// From libspa/tools/fit_polynomials.py: atan(t) = t + t z P(z), z = t^2, |t| <= tan(pi/8);
// asin(s) = s + s z Q(z), z = s^2, |s| <= 1/2. Both to an eighth of an ulp before rounding.
constexpr double atan_coefficients[11] = {
    -0.3333333333333333,  0.1999999999999552,  -0.14285714284666542, 0.11111111015256361,
    -0.09090904578123903, 0.07692183190826087, -0.06664511447381948, 0.0585814891280221,
    -0.0508544973794026,  0.03923165829558719, -0.01917688711906226,
};
constexpr double asin_coefficients[13] = {
    0.16666666666666669,  0.07499999999998433,  0.04464285714635543,  0.030381944138531247,
    0.02237217294214989,  0.017352392720869973, 0.013971212973552933, 0.011479177415184906,
    0.01032281435018578,  0.005457506718640358, 0.01740087944269402,  -0.014851887071247204,
    0.028757851367421566,
};

// c[m] for each lane's m in 0..4.
template <int lanes>
QORV_INLINE real_t<lanes> of_quarter(const double (&c)[5], const real_t<lanes> &m) {
    using V = real_t<lanes>;
    return select<lanes>(m == 1.0, V{} + c[1],
                         select<lanes>(m == 2.0, V{} + c[2],
                                       select<lanes>(m == 3.0, V{} + c[3],
                                                     select<lanes>(m == 4.0, V{} + c[4], V{}))));
}

// atan2(y, x) in radians for finite x and y, with libm's signs and zeros: the smaller of |x|,
// |y| over the larger is brought to |t| <= tan(pi/8), by atan(u) = pi/4 + atan((u - 1) /
// (u + 1)) above it, and the angle is m pi/4 +- atan(t) with m in 0..4 for the octant, m pi/4
// taken as a double and the rest. Within 3 ulps.
template <int lanes>
QORV_INLINE real_t<lanes> arc_tangent2(const real_t<lanes> &y, const real_t<lanes> &x) {
    using V = real_t<lanes>;
    using B = typename vec<lanes>::bits;
    // Components beyond 2^1020 are scaled down so that their sum cannot overflow, tiny ones up
    // so that the octant's test is not rounded; both exactly.
    const V x_magnitude = absolute<lanes>(x);
    const V y_magnitude = absolute<lanes>(y);
    const V larger = select<lanes>(y_magnitude > x_magnitude, y_magnitude, x_magnitude);
    const V scale = select<lanes>(larger > 0x1p1020, V{} + 0x1p-2,
                                  select<lanes>(larger < 0x1p-1000, V{} + 0x1p100, V{} + 1.0));
    const V ax = x_magnitude * scale;
    const V ay = y_magnitude * scale;
    const mask_t<lanes> steep = ay > ax;
    const V small = select<lanes>(steep, ax, ay);
    const V large = select<lanes>(steep, ay, ax);
    const mask_t<lanes> upper = small > large * tan_pi_8;
    const V numerator = select<lanes>(upper, small - large, small);
    const V denominator = select<lanes>(upper, small + large, large);
    // both zero (their bits but the signs' are), the angle of the octant's start: one
    // comparison, as GCC 12 takes the conjunction of two AVX-512 masks one lane at a time
    const V both = absolute<lanes>(bit_cast<V>(bit_cast<B>(numerator) | bit_cast<B>(denominator)));
    const V t = select<lanes>(both == 0.0, V{}, numerator / denominator);
    const V z = t * t;
    const V atan_t = t + (t * z) * polynomial<lanes>(atan_coefficients, z);
    // the sign bit of x: -0 counts
    const mask_t<lanes> x_negative = bit_cast<mask_t<lanes>>(B{} - ((bit_cast<B>(x) >> 63) & 1u));
    V m = select<lanes>(upper, V{} + 1.0, V{});
    m = select<lanes>(steep, 2.0 - m, m);
    m = select<lanes>(x_negative, 4.0 - m, m);
    const V offset =
        bit_cast<V>(bit_cast<B>(atan_t) ^ (bit_cast<B>(steep ^ x_negative) & sign_bit));
    const V angle =
        of_quarter<lanes>(quarter_pi_hi, m) + (of_quarter<lanes>(quarter_pi_lo, m) + offset);
    return with_sign_of<lanes>(angle, y);
}

// asin(w) of the reduced argument of |s| <= 1 (`high` where |s| > 1/2): w = |s| up to 1/2,
// w = sqrt((1 - |s|) / 2) above, where asin(|s|) = pi/2 - 2 asin(w) (1 - |s| is exact there).
template <int lanes>
QORV_INLINE real_t<lanes> reduced_arc_sine(const real_t<lanes> &a, const mask_t<lanes> &high) {
    using V = real_t<lanes>;
    const V z = select<lanes>(high, (1.0 - a) * 0.5, a * a);
    const V w = select<lanes>(high, square_root<lanes>(z), a);
    return w + (w * z) * polynomial<lanes>(asin_coefficients, z);
}

// asin(s), |s| <= 1, in radians; about an ulp.
template <int lanes> QORV_INLINE real_t<lanes> arc_sine(const real_t<lanes> &s) {
    const real_t<lanes> a = absolute<lanes>(s);
    const mask_t<lanes> high = a > 0.5;
    const real_t<lanes> asin_w = reduced_arc_sine<lanes>(a, high);
    return with_sign_of<lanes>(
        select<lanes>(high, (half_pi_hi - 2.0 * asin_w) + half_pi_lo, asin_w), s);
}

// acos(c), |c| <= 1, in radians: pi/2 - asin(c) up to |c| = 1/2; beyond, 2 asin(w), from pi
// for negative c.
template <int lanes> QORV_INLINE real_t<lanes> arc_cosine(const real_t<lanes> &c) {
    using V = real_t<lanes>;
    const V a = absolute<lanes>(c);
    const mask_t<lanes> high = a > 0.5;
    const V asin_w = reduced_arc_sine<lanes>(a, high);
    const V twice = 2.0 * asin_w;
    const V far = select<lanes>(c < 0.0, (2.0 * half_pi_hi - twice) + 2.0 * half_pi_lo, twice);
    return select<lanes>(high, far, (half_pi_hi - with_sign_of<lanes>(asin_w, c)) + half_pi_lo);
}

// The summation orders, for terms of any type T (a double, a vector of lanes, a pair of them)
// that term(i) gives, whether stored or evaluated on the spot.

// The four partial sums of the fixed order, as named values so that they stay in registers.
template <class T> struct partial_sums {
    T p0{};
    T p1{};
    T p2{};
    T p3{};

    template <int j> QORV_INLINE T &at() {
        static_assert(j >= 0 && j < 4);
        if constexpr (j == 0) {
            return p0;
        } else if constexpr (j == 1) {
            return p1;
        } else if constexpr (j == 2) {
            return p2;
        } else {
            return p3;
        }
    }
    QORV_INLINE T total() const { return (p0 + p1) + (p2 + p3); }
};

// Adds term(i) for i in [first, last) to the partial sums in turn, from p<phase> on: term i to
// partial sum (phase + i - first) % 4.
template <int phase, int first, int last, class T, class Term>
QORV_INLINE void add_in_turn(partial_sums<T> &p, const Term &term) {
    constexpr int tail = (last - first) % 4;
    for (int i = first; i + 4 <= last; i += 4) {
        p.template at<phase>() += term(i);
        p.template at<(phase + 1) % 4>() += term(i + 1);
        p.template at<(phase + 2) % 4>() += term(i + 2);
        p.template at<(phase + 3) % 4>() += term(i + 3);
    }
    if constexpr (tail > 0) {
        p.template at<phase>() += term(last - tail);
    }
    if constexpr (tail > 1) {
        p.template at<(phase + 1) % 4>() += term(last - tail + 1);
    }
    if constexpr (tail > 2) {
        p.template at<(phase + 2) % 4>() += term(last - tail + 2);
    }
}

// The sum of term(i) over [first, last) in a fixed order: term i into partial sum
// (i - first) % 4, then (p0 + p1) + (p2 + p3). add_in_turn takes a range in pieces in the
// same order.
template <class T, int first, int last, class Term>
QORV_INLINE T fixed_order_sum(const Term &term) {
    partial_sums<T> p;
    add_in_turn<0, first, last>(p, term);
    return p.total();
}

// fixed_order_sum of the stored terms t[first, last), four at a time: lane l of the quarter
// t[4q, 4q + 4) is term 4q + l, whose partial sum is (4q + l - first) % 4, so every partial sum
// takes its terms in table order in one lane. The lanes of a quarter outside [first, last) add
// +0, which leaves a partial sum's bits (one is never -0: it starts at +0, and in
// round-to-nearest only -0 + -0 is -0). t must be readable over the whole quarters.
template <int first, int last> QORV_INLINE double fixed_order_sum_stored(const double *t) {
    static_assert(first < last);
    using Q = typename vec<4>::real;
    using B = typename vec<4>::bits;
    constexpr int head = first / 4;
    constexpr int tail = (last - 1) / 4;
    const auto within = [t](int q) {
        B keep;
        for (int l = 0; l < 4; ++l) {
            keep[l] = 4 * q + l >= first && 4 * q + l < last ? ~0ull : 0ull;
        }
        return bit_cast<Q>(bit_cast<B>(load<Q>(t + 4 * q)) & keep);
    };
    Q p = Q{} + within(head);
    for (int q = head + 1; q < tail; ++q) {
        p += load<Q>(t + 4 * q);
    }
    if constexpr (tail > head) {
        p += within(tail);
    }
    return (p[first % 4] + p[(first + 1) % 4]) + (p[(first + 2) % 4] + p[(first + 3) % 4]);
}

// Adds term(i) for i in [first, last) to sum one after the other, in table order.
template <int first, int last, class T, class Term>
QORV_INLINE void add_in_order(T &sum, const Term &term) {
    for (int i = first; i < last; ++i) {
        sum += term(i);
    }
}

// Earth series s, term(i) giving its terms. L1 is the one sum whose rounding shows: its first
// term is 6.3e11 (1e-8 rad), so every partial sum is rounded to 1.2e-4, and L1 is then
// multiplied by tau (up to 4). Summed in table order, as the term-by-term evaluation does, it
// comes out the same; in another order the two could differ by some 1e-9 degrees in L. The
// other series are summed in the fixed order.
template <class T, int s, class Term> QORV_INLINE T series_sum(const Term &term) {
    constexpr int first = terms::series_first[s];
    constexpr int last = terms::series_first[s + 1];
    if constexpr (s == terms::L1) {
        T sum{};
        add_in_order<first, last>(sum, term);
        return sum;
    } else {
        return fixed_order_sum<T, first, last>(term);
    }
}

// series_sum of the stored terms t (of every series), the other series four terms at a time.
template <int s> QORV_INLINE double series_sum_stored(const double *t) {
    constexpr int first = terms::series_first[s];
    constexpr int last = terms::series_first[s + 1];
    if constexpr (s == terms::L1) {
        return series_sum<double, s>([t](int i) { return t[i]; });
    } else {
        return fixed_order_sum_stored<first, last>(t);
    }
}

} // namespace qorv::libspa::vector_math
