// The two large sums, evaluated many terms at a time.
//
// Each term's argument is formed with the same operations, in the same order, as in the
// term-by-term evaluation; its cosine (and for the nutation its sine) then comes from a
// polynomial after reduction by a multiple of pi/2, to about an ulp for the arguments that
// validated inputs produce (the reduction is exact for |x| < 2^22 pi/2, about 6.6e6 rad; the
// largest argument is about 1.7e6 rad).
//
// The code is written once with GCC/Clang vector types and compiled for SSE2 (any x86-64),
// AVX2 and AVX-512F; the widest the processor supports is picked at the first call. Every
// lane does the same IEEE operations in every variant, nothing is fused into an FMA
// (-ffp-contract=off), and the sums are taken in one fixed order, so the results are the same
// bits on every machine.
#include <cstring>
#include <initializer_list>

#include "spa_engine.h"

// Vectors wider than the variant's registers, passed between the inlined helpers, make GCC and
// Clang warn about the AVX-512 calling convention; none of them crosses a real call.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace qorv::libspa {
namespace {

#define QORV_INLINE inline __attribute__((always_inline))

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

// The terms, before summation: earth[i] = A cos(B + C jme); psi[i] = (a + b jce) sin(argument),
// epsilon[i] = (c + d jce) cos(argument).
struct term_values {
    alignas(64) double earth[terms::earth_term_storage];
    alignas(64) double psi[terms::nutation_term_storage];
    alignas(64) double epsilon[terms::nutation_term_storage];
};

template <int lanes> QORV_INLINE void earth_terms(double jme, int first, term_values &t) {
    using V = typename vec<lanes>::real;
    const V x = load<V>(&terms::earth_b[first]) + load<V>(&terms::earth_c[first]) * jme;
    store(&t.earth[first], load<V>(&terms::earth_a[first]) * cosine<lanes>(x));
}

template <int lanes>
QORV_INLINE void nutation_terms(double jce, const double x_deg[5], int first, term_values &t) {
    using V = typename vec<lanes>::real;
    const double degree = pi / 180.0;
    V argument_deg = V{} + x_deg[0] * load<V>(&terms::nutation_y0[first]);
    argument_deg += x_deg[1] * load<V>(&terms::nutation_y1[first]);
    argument_deg += x_deg[2] * load<V>(&terms::nutation_y2[first]);
    argument_deg += x_deg[3] * load<V>(&terms::nutation_y3[first]);
    argument_deg += x_deg[4] * load<V>(&terms::nutation_y4[first]);
    V sin_argument;
    V cos_argument;
    sine_cosine<lanes>(degree * argument_deg, sin_argument, cos_argument);
    store(&t.psi[first],
          (load<V>(&terms::nutation_a[first]) + load<V>(&terms::nutation_b[first]) * jce) *
              sin_argument);
    store(&t.epsilon[first],
          (load<V>(&terms::nutation_c[first]) + load<V>(&terms::nutation_d[first]) * jce) *
              cos_argument);
}

// Sum of t[first, last) in a fixed order: four interleaved partial sums, then their sum.
template <int first, int last> QORV_INLINE double fixed_order_sum(const double *t) {
    double p0 = 0.0;
    double p1 = 0.0;
    double p2 = 0.0;
    double p3 = 0.0;
    int i = first;
    for (; i + 4 <= last; i += 4) {
        p0 += t[i];
        p1 += t[i + 1];
        p2 += t[i + 2];
        p3 += t[i + 3];
    }
    if (i < last) {
        p0 += t[i];
    }
    if (i + 1 < last) {
        p1 += t[i + 1];
    }
    if (i + 2 < last) {
        p2 += t[i + 2];
    }
    return (p0 + p1) + (p2 + p3);
}

// Sum of t[first, last) one term after the other, in table order.
template <int first, int last> QORV_INLINE double table_order_sum(const double *t) {
    double sum = 0.0;
    for (int i = first; i < last; ++i) {
        sum += t[i];
    }
    return sum;
}

template <int s> QORV_INLINE double series_sum(const double *earth) {
    return fixed_order_sum<terms::series_first[s], terms::series_first[s + 1]>(earth);
}

// L1 is the one sum whose rounding shows: its first term is 6.3e11 (1e-8 rad), so every
// partial sum is rounded to 1.2e-4, and L1 is then multiplied by tau (up to 4). Summed in
// table order, as the term-by-term evaluation does, it comes out the same; in another order
// the two could differ by some 1e-9 degrees in L.
template <> QORV_INLINE double series_sum<terms::L1>(const double *earth) {
    return table_order_sum<terms::series_first[terms::L1], terms::series_first[terms::L2]>(earth);
}

// Both sums, with the terms in blocks of `earth_lanes` and `nutation_lanes` (the rest in blocks
// of 8). L0 and L1 are summed as soon as their terms are there, so that their long chains of
// additions run alongside the remaining blocks; where in the code a sum is taken does not
// change its bits.
template <int earth_lanes, int nutation_lanes>
QORV_INLINE void evaluate(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    using namespace terms;
    static_assert(earth_term_storage % 8 == 0 && nutation_term_storage % 8 == 0);
    constexpr int l1_blocks_end = (series_first[L2] + earth_lanes - 1) / earth_lanes * earth_lanes;
    constexpr int earth_blocks_end = earth_term_storage / earth_lanes * earth_lanes;
    constexpr int nutation_blocks_end = nutation_term_storage / nutation_lanes * nutation_lanes;
    static_assert(l1_blocks_end <= earth_blocks_end);

    term_values t;
    for (int i = 0; i < l1_blocks_end; i += earth_lanes) {
        earth_terms<earth_lanes>(jme, i, t);
    }
    double *earth = sums->earth;
    earth[L0] = series_sum<L0>(t.earth);
    earth[L1] = series_sum<L1>(t.earth);
    for (int i = l1_blocks_end; i < earth_blocks_end; i += earth_lanes) {
        earth_terms<earth_lanes>(jme, i, t);
    }
    for (int i = earth_blocks_end; i < earth_term_storage; i += 8) {
        earth_terms<8>(jme, i, t);
    }
    for (int i = 0; i < nutation_blocks_end; i += nutation_lanes) {
        nutation_terms<nutation_lanes>(jce, x_deg, i, t);
    }
    for (int i = nutation_blocks_end; i < nutation_term_storage; i += 8) {
        nutation_terms<8>(jce, x_deg, i, t);
    }
    earth[L2] = series_sum<L2>(t.earth);
    earth[L3] = series_sum<L3>(t.earth);
    earth[L4] = series_sum<L4>(t.earth);
    earth[L5] = series_sum<L5>(t.earth);
    earth[B0] = series_sum<B0>(t.earth);
    earth[B1] = series_sum<B1>(t.earth);
    earth[R0] = series_sum<R0>(t.earth);
    earth[R1] = series_sum<R1>(t.earth);
    earth[R2] = series_sum<R2>(t.earth);
    earth[R3] = series_sum<R3>(t.earth);
    earth[R4] = series_sum<R4>(t.earth);
    sums->del_psi_deg = fixed_order_sum<0, nutation_term_count>(t.psi) / 36000000.0;
    sums->del_epsilon_deg = fixed_order_sum<0, nutation_term_count>(t.epsilon) / 36000000.0;
}

void evaluate_sse2(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    evaluate<8, 8>(jme, jce, x_deg, sums);
}

#if defined(__x86_64__)
#define QORV_LIBSPA_DISPATCH 1
__attribute__((target("avx2"))) void evaluate_avx2(double jme, double jce, const double x_deg[5],
                                                   periodic_sums *sums) {
    evaluate<16, 8>(jme, jce, x_deg, sums);
}
__attribute__((target("avx512f"))) void
evaluate_avx512(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    evaluate<32, 16>(jme, jce, x_deg, sums);
}
#endif

bool available(vector_width width) {
    switch (width) {
    case vector_width::sse2:
        return true;
#ifdef QORV_LIBSPA_DISPATCH
    case vector_width::avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    case vector_width::avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f");
#endif
    default:
        return false;
    }
}

periodic_sums_kernel evaluate_of(vector_width width) {
#ifdef QORV_LIBSPA_DISPATCH
    if (width == vector_width::avx512) {
        return evaluate_avx512;
    }
    if (width == vector_width::avx2) {
        return evaluate_avx2;
    }
#endif
    (void)width;
    return evaluate_sse2;
}

periodic_sums_kernel evaluate_for_this_cpu() {
    for (const vector_width width : {vector_width::avx512, vector_width::avx2}) {
        if (available(width)) {
            return evaluate_of(width);
        }
    }
    return evaluate_sse2;
}

} // namespace

void library_periodic_sums(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    static const periodic_sums_kernel chosen = evaluate_for_this_cpu();
    chosen(jme, jce, x_deg, sums);
}

bool vector_width_available(vector_width width) { return available(width); }

void library_periodic_sums_with(vector_width width, double jme, double jce, const double x_deg[5],
                                periodic_sums *sums) {
    evaluate_of(available(width) ? width : vector_width::sse2)(jme, jce, x_deg, sums);
}

} // namespace qorv::libspa
