// The arithmetic that the evaluation of the sums many terms at a time (fast_sums.cpp) and many
// records at a time (series_sums.cpp) share, so that both give the same bits: the vector
// types, the polynomial cosine and sine, and the order in which the terms are summed.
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

// cos(x) = (-1)^k cos(r), r = x - k pi in [-pi/2, pi/2]; cos(r) by its Taylor series to r^20
// (first dropped term below 1.8e-17, a sixth of an ulp of 1), so cos(0) is exactly 1.
template <int lanes>
QORV_INLINE typename vec<lanes>::real cosine(const typename vec<lanes>::real &x) {
    using V = typename vec<lanes>::real;
    using B = typename vec<lanes>::bits;
    const V shifted = x * one_over_pi + round_shift;
    const V k = shifted - round_shift;
    const V r = reduced(x, k * 2.0);
    // Estrin's scheme in z = r^2: short dependency chains, so that many lanes are in flight.
    const V z = r * r;
    const V z2 = z * z;
    const V z4 = z2 * z2;
    const V z8 = z4 * z4;
    const V p01 = z * -0.5 + 1.0;
    const V p23 = z * -0.001388888888888889 + 0.041666666666666664;
    const V p45 = z * -2.755731922398589e-07 + 2.48015873015873e-05;
    const V p67 = z * -1.1470745597729725e-11 + 2.08767569878681e-09;
    const V p89 = z * -1.5619206968586225e-16 + 4.779477332387385e-14;
    const V p10 = z2 * 4.110317623312165e-19;
    const V cos_r = ((p01 + p23 * z2) + (p45 + p67 * z2) * z4) + (p89 + p10) * z8;
    const B k_odd = bit_cast<B>(shifted) & 1u;
    return bit_cast<V>(bit_cast<B>(cos_r) ^ (k_odd << 63));
}

// sin(x) and cos(x): x = r + n pi/2, r in [-pi/4, pi/4], sin(r) and cos(r) by their Taylor
// series to r^17 and r^16 (first dropped terms below 1e-17), then exchanged and negated
// according to n mod 4.
template <int lanes>
QORV_INLINE void sine_cosine(const typename vec<lanes>::real &x, typename vec<lanes>::real &sin_x,
                             typename vec<lanes>::real &cos_x) {
    using V = typename vec<lanes>::real;
    using B = typename vec<lanes>::bits;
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
    const V c8 = z * 4.779477332387385e-14;
    const V cos_r = ((c01 + c23 * z2) + (c45 + c67 * z2) * z4) + c8 * (z4 * z4);
    // n mod 4 = 0: (sin r, cos r); 1: (cos r, -sin r); 2: (-sin r, -cos r); 3: (-cos r, sin r).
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

// The summation orders, for terms of any type T (a double, a vector of lanes, a pair of them)
// that term(i) gives, whether stored or evaluated on the spot.

// The sum of term(i) over [first, last) in a fixed order: term i into partial sum
// (i - first) % 4, then (p0 + p1) + (p2 + p3).
template <class T, class Term>
QORV_INLINE T fixed_order_sum(int first, int last, const Term &term) {
    T p0{};
    T p1{};
    T p2{};
    T p3{};
    int i = first;
    for (; i + 4 <= last; i += 4) {
        p0 += term(i);
        p1 += term(i + 1);
        p2 += term(i + 2);
        p3 += term(i + 3);
    }
    if (i < last) {
        p0 += term(i);
    }
    if (i + 1 < last) {
        p1 += term(i + 1);
    }
    if (i + 2 < last) {
        p2 += term(i + 2);
    }
    return (p0 + p1) + (p2 + p3);
}

// The sum of term(i) over [first, last), one term after the other, in table order.
template <class T, class Term>
QORV_INLINE T table_order_sum(int first, int last, const Term &term) {
    T sum{};
    for (int i = first; i < last; ++i) {
        sum += term(i);
    }
    return sum;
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
        return table_order_sum<T>(first, last, term);
    } else {
        return fixed_order_sum<T>(first, last, term);
    }
}

} // namespace qorv::libspa::vector_math
