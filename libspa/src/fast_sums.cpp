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
#include <initializer_list>

#include "spa_engine.h"
#include "vector_math.h"

namespace qorv::libspa {
namespace {

using namespace vector_math;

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

// Term i of the stored terms.
struct stored_term {
    const double *t;
    QORV_INLINE double operator()(int i) const { return t[i]; }
};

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
    earth[L0] = series_sum<double, L0>(stored_term{t.earth});
    earth[L1] = series_sum<double, L1>(stored_term{t.earth});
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
    earth[L2] = series_sum<double, L2>(stored_term{t.earth});
    earth[L3] = series_sum<double, L3>(stored_term{t.earth});
    earth[L4] = series_sum<double, L4>(stored_term{t.earth});
    earth[L5] = series_sum<double, L5>(stored_term{t.earth});
    earth[B0] = series_sum<double, B0>(stored_term{t.earth});
    earth[B1] = series_sum<double, B1>(stored_term{t.earth});
    earth[R0] = series_sum<double, R0>(stored_term{t.earth});
    earth[R1] = series_sum<double, R1>(stored_term{t.earth});
    earth[R2] = series_sum<double, R2>(stored_term{t.earth});
    earth[R3] = series_sum<double, R3>(stored_term{t.earth});
    earth[R4] = series_sum<double, R4>(stored_term{t.earth});
    sums->del_psi_deg =
        fixed_order_sum<double>(0, nutation_term_count, stored_term{t.psi}) / 36000000.0;
    sums->del_epsilon_deg =
        fixed_order_sum<double>(0, nutation_term_count, stored_term{t.epsilon}) / 36000000.0;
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

} // namespace

vector_width widest_vector_width() {
    for (const vector_width width : {vector_width::avx512, vector_width::avx2}) {
        if (available(width)) {
            return width;
        }
    }
    return vector_width::sse2;
}

void library_periodic_sums(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    static const periodic_sums_kernel chosen = evaluate_of(widest_vector_width());
    chosen(jme, jce, x_deg, sums);
}

bool vector_width_available(vector_width width) { return available(width); }

void library_periodic_sums_with(vector_width width, double jme, double jce, const double x_deg[5],
                                periodic_sums *sums) {
    evaluate_of(available(width) ? width : vector_width::sse2)(jme, jce, x_deg, sums);
}

} // namespace qorv::libspa
