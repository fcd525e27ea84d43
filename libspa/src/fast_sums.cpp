// The two large sums, evaluated many terms at a time: the terms in groups of 8 in table order,
// one group to a vector.
//
// Each term's argument is formed with the same operations, in the same order, as in the
// term-by-term evaluation; its cosine (earth terms, after reduction by a multiple of pi) or its
// sine and cosine (nutation terms, by a multiple of pi/2) then come from polynomials of the
// length its group takes (spa_term_polynomials.h): the shortest that keep each sum within the
// generator's error budget over the years -2000..6000. The reduction is exact for
// |x| < 2^22 pi/2, about 6.6e6 rad; the largest argument is about 1.7e6 rad.
//
// The code is written once with GCC/Clang vector types and compiled for SSE2 (any x86-64),
// AVX2 and AVX-512F; the process's width (vector_width.cpp) is picked at the first call. Every
// lane does the same IEEE operations in every variant, nothing is fused into an FMA
// (-ffp-contract=off), and the sums are taken in one fixed order, so the results are the same
// bits on every machine.
#include <utility>

#include "spa_engine.h"
#include "spa_term_polynomials.h"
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

// Group g of the earth terms, `lanes` to a vector (eight, or one for the scalar variant), with
// the group's cosine.
template <int g, int lanes> QORV_INLINE void earth_terms(double jme, term_values &t) {
    using V = typename vec<lanes>::real;
    constexpr int count = terms::earth_cosine_count[g];
    for (int first = g * terms::term_group; first < (g + 1) * terms::term_group; first += lanes) {
        const V x = load<V>(&terms::earth_b[first]) + load<V>(&terms::earth_c[first]) * jme;
        store(&t.earth[first],
              load<V>(&terms::earth_a[first]) *
                  cosine_with<lanes, count>(terms::earth_cosine_coefficients[count], x));
    }
}

// The nutation terms [first, first + lanes) of group g, with the group's sine and cosine; the
// obliquity's only where the group has any.
template <int g, int lanes>
QORV_INLINE void nutation_lanes(int first, double jce, const double x_deg[5], term_values &t) {
    using V = typename vec<lanes>::real;
    constexpr int ns = terms::nutation_sine_count[g];
    constexpr int nc = terms::nutation_cosine_count[g];
    const double degree = pi / 180.0;
    V argument_deg = V{} + x_deg[0] * load<V>(&terms::nutation_y0[first]);
    argument_deg += x_deg[1] * load<V>(&terms::nutation_y1[first]);
    argument_deg += x_deg[2] * load<V>(&terms::nutation_y2[first]);
    argument_deg += x_deg[3] * load<V>(&terms::nutation_y3[first]);
    argument_deg += x_deg[4] * load<V>(&terms::nutation_y4[first]);
    V sin_argument;
    V cos_argument;
    sine_cosine_with<lanes, ns, nc>(terms::nutation_sine_coefficients[ns],
                                    terms::nutation_cosine_coefficients[nc], degree * argument_deg,
                                    sin_argument, cos_argument);
    store(&t.psi[first],
          (load<V>(&terms::nutation_a[first]) + load<V>(&terms::nutation_b[first]) * jce) *
              sin_argument);
    if constexpr (g * terms::term_group < terms::nutation_epsilon_terms) {
        store(&t.epsilon[first],
              (load<V>(&terms::nutation_c[first]) + load<V>(&terms::nutation_d[first]) * jce) *
                  cos_argument);
    }
}

// Group g of the nutation terms, `lanes` at a time.
template <int g, int lanes>
QORV_INLINE void nutation_terms(double jce, const double x_deg[5], term_values &t) {
    for (int first = g * terms::term_group; first < (g + 1) * terms::term_group; first += lanes) {
        nutation_lanes<g, lanes>(first, jce, x_deg, t);
    }
}

// Earth groups [first, first + count) and nutation groups [first, first + count).
template <int lanes, int first, int... g>
QORV_INLINE void earth_groups(double jme, term_values &t, std::integer_sequence<int, g...>) {
    (earth_terms<first + g, lanes>(jme, t), ...);
}
template <int lanes, int... g>
QORV_INLINE void nutation_groups(double jce, const double x_deg[5], term_values &t,
                                 std::integer_sequence<int, g...>) {
    (nutation_terms<g, lanes>(jce, x_deg, t), ...);
}

// The sum of the stored terms [first, last) in the fixed order: the scalar variant's one term
// at a time, the others' four at a time (the same bits).
template <int lanes, int first, int last> QORV_INLINE double stored_sum(const double *t) {
    if constexpr (lanes == 1) {
        return fixed_order_sum<double, first, last>([t](int i) { return t[i]; });
    } else {
        return fixed_order_sum_stored<first, last>(t);
    }
}
template <int lanes, int s> QORV_INLINE double earth_sum(const double *t) {
    if constexpr (lanes == 1) {
        return series_sum<double, s>([t](int i) { return t[i]; });
    } else {
        return series_sum_stored<s>(t);
    }
}

// Both sums, the terms in groups of 8 in straight-line code that the compiler interleaves. L0
// and L1 are summed as soon as their terms are there, so that their long chains of additions
// run alongside the remaining groups; where in the code a sum is taken does not change its
// bits.
template <int lanes>
QORV_INLINE void evaluate(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    using namespace terms;
    constexpr int l1_groups = (series_first[L2] + term_group - 1) / term_group;
    constexpr int all_groups = earth_term_storage / term_group;

    term_values t;
    earth_groups<lanes, 0>(jme, t, std::make_integer_sequence<int, l1_groups>{});
    double *earth = sums->earth;
    earth[L0] = earth_sum<lanes, L0>(t.earth);
    earth[L1] = earth_sum<lanes, L1>(t.earth);
    earth_groups<lanes, l1_groups>(jme, t,
                                   std::make_integer_sequence<int, all_groups - l1_groups>{});
    nutation_groups<lanes>(jce, x_deg, t,
                           std::make_integer_sequence<int, nutation_term_storage / term_group>{});
    earth[L2] = earth_sum<lanes, L2>(t.earth);
    earth[L3] = earth_sum<lanes, L3>(t.earth);
    earth[L4] = earth_sum<lanes, L4>(t.earth);
    earth[L5] = earth_sum<lanes, L5>(t.earth);
    earth[B0] = earth_sum<lanes, B0>(t.earth);
    earth[B1] = earth_sum<lanes, B1>(t.earth);
    earth[R0] = earth_sum<lanes, R0>(t.earth);
    earth[R1] = earth_sum<lanes, R1>(t.earth);
    earth[R2] = earth_sum<lanes, R2>(t.earth);
    earth[R3] = earth_sum<lanes, R3>(t.earth);
    earth[R4] = earth_sum<lanes, R4>(t.earth);
    sums->del_psi_deg = stored_sum<lanes, 0, nutation_term_count>(t.psi) / 36000000.0;
    sums->del_epsilon_deg = stored_sum<lanes, 0, nutation_epsilon_terms>(t.epsilon) / 36000000.0;
}

void evaluate_scalar(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    evaluate<1>(jme, jce, x_deg, sums);
}
void evaluate_sse2(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    evaluate<terms::term_group>(jme, jce, x_deg, sums);
}

#if defined(__x86_64__)
#define QORV_LIBSPA_DISPATCH 1
__attribute__((target("avx2"))) void evaluate_avx2(double jme, double jce, const double x_deg[5],
                                                   periodic_sums *sums) {
    evaluate<terms::term_group>(jme, jce, x_deg, sums);
}
__attribute__((target("avx512f"))) void
evaluate_avx512(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    evaluate<terms::term_group>(jme, jce, x_deg, sums);
}
#endif

periodic_sums_kernel evaluate_of(vector_width width) {
    if (width == vector_width::scalar) {
        return evaluate_scalar;
    }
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

void library_periodic_sums(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    static const periodic_sums_kernel chosen = evaluate_of(process_vector_width());
    chosen(jme, jce, x_deg, sums);
}

void library_periodic_sums_with(vector_width width, double jme, double jce, const double x_deg[5],
                                periodic_sums *sums) {
    evaluate_of(vector_width_available(width) ? width : vector_width::sse2)(jme, jce, x_deg, sums);
}

} // namespace qorv::libspa
