// The two large sums for a block of records, many records at a time: each vector lane holds
// one record, and the terms are taken one after the other.
//
// A lane goes through exactly the operations that fast_sums.cpp does for its record: the same
// term arguments, the same polynomial cosine and sine and the same summation order with the
// same partial sums (vector_math.h, lane by lane). So each record gets the bits of
// library_periodic_sums, without sums across lanes and without storing the terms.
//
// Compiled for SSE2, AVX2 and AVX-512F as fast_sums.cpp is; a block's records go through the
// variant in groups of its register width (AVX2 and AVX-512: of four registers).
#include <array>
#include <utility>

#include "spa_engine.h"
#include "vector_math.h"

namespace qorv::libspa {
namespace {

using namespace vector_math;

// Earth term i of every lane: A cos(B + C jme).
template <int lanes> struct earth_term {
    using V = typename vec<lanes>::real;
    V jme;

    QORV_INLINE V operator()(int i) const {
        return terms::earth_a[i] * cosine<lanes>(terms::earth_b[i] + terms::earth_c[i] * jme);
    }
};

// The two values of a nutation term (longitude, obliquity), or of a sum of them.
template <int lanes> struct nutation_pair {
    using V = typename vec<lanes>::real;
    V psi;
    V epsilon;

    QORV_INLINE nutation_pair &operator+=(const nutation_pair &other) {
        psi += other.psi;
        epsilon += other.epsilon;
        return *this;
    }
    QORV_INLINE nutation_pair operator+(const nutation_pair &other) const {
        return {psi + other.psi, epsilon + other.epsilon};
    }
};

// Nutation term i of every lane: (a + b jce) sin(argument) and (c + d jce) cos(argument).
template <int lanes> struct nutation_term {
    using V = typename vec<lanes>::real;
    V jce;
    V x_deg[5];

    QORV_INLINE nutation_pair<lanes> operator()(int i) const {
        const double degree = pi / 180.0;
        V argument_deg = V{} + x_deg[0] * terms::nutation_y0[i];
        argument_deg += x_deg[1] * terms::nutation_y1[i];
        argument_deg += x_deg[2] * terms::nutation_y2[i];
        argument_deg += x_deg[3] * terms::nutation_y3[i];
        argument_deg += x_deg[4] * terms::nutation_y4[i];
        V sin_argument;
        V cos_argument;
        sine_cosine<lanes>(degree * argument_deg, sin_argument, cos_argument);
        return {(terms::nutation_a[i] + terms::nutation_b[i] * jce) * sin_argument,
                (terms::nutation_c[i] + terms::nutation_d[i] * jce) * cos_argument};
    }
};

template <int lanes>
QORV_INLINE std::array<double, lanes> lanes_of(const typename vec<lanes>::real &v) {
    std::array<double, lanes> values;
    store(values.data(), v);
    return values;
}

template <int lanes, int... s>
QORV_INLINE void earth_sums(const earth_term<lanes> &term, periodic_sums sums[],
                            std::integer_sequence<int, s...>) {
    const std::array<double, lanes> values[] = {
        lanes_of<lanes>(series_sum<typename vec<lanes>::real, s>(term))...};
    for (int j = 0; j < lanes; ++j) {
        for (int k = 0; k < terms::series_count; ++k) {
            sums[j].earth[k] = values[k][j];
        }
    }
}

// The sums of the block's records [first, first + lanes).
template <int lanes>
QORV_INLINE void evaluate(const record_block_arguments &block, int first, periodic_sums sums[]) {
    using V = typename vec<lanes>::real;
    earth_sums<lanes>(earth_term<lanes>{load<V>(&block.jme[first])}, &sums[first],
                      std::make_integer_sequence<int, terms::series_count>{});

    nutation_term<lanes> term{load<V>(&block.jce[first]), {}};
    for (int k = 0; k < 5; ++k) {
        term.x_deg[k] = load<V>(&block.x_deg[k][first]);
    }
    const nutation_pair<lanes> nutation =
        fixed_order_sum<nutation_pair<lanes>>(0, terms::nutation_term_count, term);
    const std::array<double, lanes> del_psi = lanes_of<lanes>(nutation.psi / 36000000.0);
    const std::array<double, lanes> del_epsilon = lanes_of<lanes>(nutation.epsilon / 36000000.0);
    for (int j = 0; j < lanes; ++j) {
        sums[first + j].del_psi_deg = del_psi[j];
        sums[first + j].del_epsilon_deg = del_epsilon[j];
    }
}

// The sums of a whole block, `lanes` records at a time.
template <int lanes>
QORV_INLINE void evaluate_block(const record_block_arguments &block, periodic_sums sums[]) {
    static_assert(record_block % lanes == 0);
    for (int first = 0; first < record_block; first += lanes) {
        evaluate<lanes>(block, first, sums);
    }
}

void evaluate_sse2(const record_block_arguments &block, periodic_sums sums[]) {
    evaluate_block<2>(block, sums);
}

#if defined(__x86_64__)
#define QORV_LIBSPA_DISPATCH 1
// Four registers per operation: four independent chains side by side keep more of the vector
// units busy than the chain of one register does.
__attribute__((target("avx2"))) void evaluate_avx2(const record_block_arguments &block,
                                                   periodic_sums sums[]) {
    evaluate_block<16>(block, sums);
}
__attribute__((target("avx512f"))) void evaluate_avx512(const record_block_arguments &block,
                                                        periodic_sums sums[]) {
    evaluate_block<32>(block, sums);
}
#endif

} // namespace

void block_periodic_sums_with(vector_width width, const record_block_arguments &arguments,
                              periodic_sums sums[record_block]) {
#ifdef QORV_LIBSPA_DISPATCH
    if (vector_width_available(width)) {
        if (width == vector_width::avx512) {
            evaluate_avx512(arguments, sums);
            return;
        }
        if (width == vector_width::avx2) {
            evaluate_avx2(arguments, sums);
            return;
        }
    }
#endif
    (void)width;
    evaluate_sse2(arguments, sums);
}

} // namespace qorv::libspa
