// The two large sums for a block of records, many records at a time: each vector lane holds
// one record, and the terms are taken one after the other.
//
// A lane goes through exactly the operations that fast_sums.cpp does for its record: the same
// term arguments, the same polynomial cosine and sine of each group's length and the same
// summation order with the same partial sums (vector_math.h, lane by lane). So each record gets
// the bits of library_periodic_sums, without sums across lanes and without storing the terms.
// The terms of a sum go in runs, consecutive groups with the same polynomials, each a loop
// whose bounds and lengths are template arguments, all inlined: the partial sums are plain
// values the compiler keeps in registers where it can, never memory behind a call.
//
// Compiled for SSE2, AVX2 and AVX-512F as fast_sums.cpp is; a block's records go through the
// variant in groups of its register width (AVX2 and AVX-512: of four registers).
#include <array>
#include <utility>

#include "spa_engine.h"
#include "spa_term_polynomials.h"
#include "vector_math.h"

namespace qorv::libspa {
namespace {

using namespace vector_math;

// Earth term i of every lane, A cos(B + C jme), with the cosine of `count` coefficients.
template <int lanes, int count> struct earth_term {
    using V = typename vec<lanes>::real;
    const V &jme;

    QORV_INLINE V operator()(int i) const {
        return terms::earth_a[i] *
               cosine_with<lanes, count>(terms::earth_cosine_coefficients[count],
                                         terms::earth_b[i] + terms::earth_c[i] * jme);
    }
};

// The longitude's part of a nutation term, for the terms without an obliquity part.
template <int lanes> struct longitude_part { typename vec<lanes>::real psi; };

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
    QORV_INLINE nutation_pair &operator+=(const longitude_part<lanes> &other) {
        psi += other.psi;
        return *this;
    }
    QORV_INLINE nutation_pair operator+(const nutation_pair &other) const {
        return {psi + other.psi, epsilon + other.epsilon};
    }
};

// Every lane's jce and the five arguments in degrees.
template <int lanes> struct nutation_arguments {
    using V = typename vec<lanes>::real;
    V jce;
    V x_deg[5];
};

// Nutation term i of every lane, (a + b jce) sin(argument) and (c + d jce) cos(argument), with
// the sine and cosine of ns and nc coefficients; the longitude's part alone unless `obliquity`.
template <int lanes, int ns, int nc, bool obliquity> struct nutation_term {
    using V = typename vec<lanes>::real;
    const nutation_arguments<lanes> &x;

    QORV_INLINE auto operator()(int i) const {
        const double degree = pi / 180.0;
        V argument_deg = V{} + x.x_deg[0] * terms::nutation_y0[i];
        argument_deg += x.x_deg[1] * terms::nutation_y1[i];
        argument_deg += x.x_deg[2] * terms::nutation_y2[i];
        argument_deg += x.x_deg[3] * terms::nutation_y3[i];
        argument_deg += x.x_deg[4] * terms::nutation_y4[i];
        V sin_argument;
        V cos_argument;
        sine_cosine_with<lanes, ns, nc>(terms::nutation_sine_coefficients[ns],
                                        terms::nutation_cosine_coefficients[nc],
                                        degree * argument_deg, sin_argument, cos_argument);
        const V psi = (terms::nutation_a[i] + terms::nutation_b[i] * x.jce) * sin_argument;
        if constexpr (obliquity) {
            return nutation_pair<lanes>{
                psi, (terms::nutation_c[i] + terms::nutation_d[i] * x.jce) * cos_argument};
        } else {
            return longitude_part<lanes>{psi};
        }
    }
};

// A stretch of terms [first, last) in one group of 8 or in several consecutive groups with the
// same counts, and within one sum: the terms a loop evaluates with one polynomial.
struct term_run {
    int first;
    int last;
    int group; // the first group's
};

// Whether groups g and g + 1 take the same polynomials.
constexpr bool same_counts(bool earth, int g) {
    using namespace terms;
    if (earth) {
        return earth_cosine_count[g] == earth_cosine_count[g + 1];
    }
    return nutation_sine_count[g] == nutation_sine_count[g + 1] &&
           nutation_cosine_count[g] == nutation_cosine_count[g + 1] &&
           (g + 1) * term_group != nutation_epsilon_terms;
}

// Run k of the terms [first, last): the runs split it where the counts change.
constexpr term_run run_of(bool earth, int first, int last, int k) {
    term_run run{first, first, first / terms::term_group};
    for (int j = 0;; ++j) {
        int end = run.first;
        int g = run.first / terms::term_group;
        while (true) {
            end = (g + 1) * terms::term_group;
            if (end >= last || !same_counts(earth, g)) {
                break;
            }
            ++g;
        }
        run.last = end < last ? end : last;
        if (j == k) {
            return run;
        }
        run.group = g + 1;
        run.first = run.last;
    }
}

constexpr int run_count(bool earth, int first, int last) {
    int k = 0;
    while (run_of(earth, first, last, k).last < last) {
        ++k;
    }
    return k + 1;
}

// Run k of earth series s into its sum: L1's one sum in table order, the other series'
// partial sums in the fixed order (series_sum's orders).
template <int s, int k, int lanes, class Sum>
QORV_INLINE void add_earth_run(Sum &sum, const typename vec<lanes>::real &jme) {
    constexpr int first = terms::series_first[s];
    constexpr term_run run = run_of(true, first, terms::series_first[s + 1], k);
    const earth_term<lanes, terms::earth_cosine_count[run.group]> term{jme};
    if constexpr (s == terms::L1) {
        add_in_order<run.first, run.last>(sum, term);
    } else {
        add_in_turn<(run.first - first) % 4, run.first, run.last>(sum, term);
    }
}

// Earth series s of every lane, its runs k one after the other.
template <int s, int lanes, int... k>
QORV_INLINE typename vec<lanes>::real earth_series(const typename vec<lanes>::real &jme,
                                                   std::integer_sequence<int, k...>) {
    using V = typename vec<lanes>::real;
    if constexpr (s == terms::L1) {
        V sum{};
        (add_earth_run<s, k, lanes>(sum, jme), ...);
        return sum;
    } else {
        partial_sums<V> p;
        (add_earth_run<s, k, lanes>(p, jme), ...);
        return p.total();
    }
}

template <int lanes>
QORV_INLINE std::array<double, lanes> lanes_of(const typename vec<lanes>::real &v) {
    std::array<double, lanes> values;
    store(values.data(), v);
    return values;
}

template <int lanes, int... s>
QORV_INLINE void earth_sums(const typename vec<lanes>::real &jme, periodic_sums sums[],
                            std::integer_sequence<int, s...>) {
    using namespace terms;
    const std::array<double, lanes> values[] = {lanes_of<lanes>(earth_series<s, lanes>(
        jme, std::make_integer_sequence<int, run_count(true, series_first[s],
                                                       series_first[s + 1])>{}))...};
    for (int j = 0; j < lanes; ++j) {
        for (int k = 0; k < series_count; ++k) {
            sums[j].earth[k] = values[k][j];
        }
    }
}

// Run k of the nutation terms into the partial sums of both sums, in the order of
// fast_sums.cpp's fixed_order_sum; past the obliquity's terms, into the longitude's alone.
template <int k, int lanes>
QORV_INLINE void add_nutation_run(partial_sums<nutation_pair<lanes>> &p,
                                  const nutation_arguments<lanes> &x) {
    constexpr term_run run = run_of(false, 0, terms::nutation_term_count, k);
    const nutation_term<lanes, terms::nutation_sine_count[run.group],
                        terms::nutation_cosine_count[run.group],
                        (run.first < terms::nutation_epsilon_terms)>
        term{x};
    add_in_turn<run.first % 4, run.first, run.last>(p, term);
}

// Both nutation sums of every lane.
template <int lanes, int... k>
QORV_INLINE nutation_pair<lanes> nutation_sums(const nutation_arguments<lanes> &x,
                                               std::integer_sequence<int, k...>) {
    partial_sums<nutation_pair<lanes>> p;
    (add_nutation_run<k, lanes>(p, x), ...);
    return p.total();
}

// The sums of the block's records [first, first + lanes).
template <int lanes>
QORV_INLINE void evaluate(const record_block_arguments &block, int first, periodic_sums sums[]) {
    using V = typename vec<lanes>::real;
    earth_sums<lanes>(load<V>(&block.jme[first]), &sums[first],
                      std::make_integer_sequence<int, terms::series_count>{});

    nutation_arguments<lanes> x{load<V>(&block.jce[first]), {}};
    for (int k = 0; k < 5; ++k) {
        x.x_deg[k] = load<V>(&block.x_deg[k][first]);
    }
    const nutation_pair<lanes> nutation = nutation_sums<lanes>(
        x, std::make_integer_sequence<int, run_count(false, 0, terms::nutation_term_count)>{});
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

void evaluate_scalar(const record_block_arguments &block, periodic_sums sums[]) {
    evaluate_block<1>(block, sums);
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
    if (width == vector_width::scalar) {
        evaluate_scalar(arguments, sums);
        return;
    }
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
