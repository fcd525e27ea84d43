// The observer's steps for a block of points, several points at a time, one per vector lane
// (observer_steps.h), after the steps from the sums where the block holds sums
// (geocentric_steps.h). Compiled for SSE2, AVX2 and AVX-512F as the sums are; every lane gets
// the bits of spa_calculate's one-lane steps.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "geocentric_steps.h"
#include "observer_steps.h"
#include "spa_engine.h"

namespace qorv::libspa {
namespace {

using namespace vector_math;
using namespace observer_steps;

// The two loads fill the sine first and the cosine second, the order in which trig declares them.
template <int lanes> QORV_INLINE trig<lanes> load_trig(const double *sin, const double *cos) {
    return {load<real_t<lanes>>(sin), load<real_t<lanes>>(cos)};
}

// The site terms of lanes [i, i + lanes) of an observer block or a site block.
template <int lanes, class Block> QORV_INLINE site<lanes> site_terms_at(const Block &b, int i) {
    using V = real_t<lanes>;
    // The initializers are positional, so they must follow the order of the fields of site:
    // swapping two plain columns, say refraction_factor and azm_rotation, would still compile.
    // Block is a template parameter because an observer block and a site block name these columns
    // alike.
    return {load<V>(&b.longitude[i]),
            load<V>(&b.atmos_refract[i]),
            load<V>(&b.refraction_factor[i]),
            load<V>(&b.azm_rotation[i]),
            load_trig<lanes>(&b.sin_longitude[i], &b.cos_longitude[i]),
            load_trig<lanes>(&b.sin_latitude[i], &b.cos_latitude[i]),
            load_trig<lanes>(&b.sin_slope[i], &b.cos_slope[i]),
            load<V>(&b.x[i]),
            load<V>(&b.y[i])};
}

// Points [first, first + lanes) of the block.
template <int lanes>
QORV_INLINE void observe_lanes(observer_block &b, int first, observer_results want) {
    using V = real_t<lanes>;
    const int i = first;
    instant<lanes> sun;
    site<lanes> at;
    // The sun's terms come from one of two sources. With from_sums the steps of geocentric_steps.h
    // run here on the block's sums; otherwise the caller has already put the finished terms into
    // the columns read in the else branch.
    if (want.from_sums) {
        geocentric_steps::sums<lanes> sums;
        // The columns are indexed by series first and point second, so one load takes the same
        // series for neighbouring points.
        for (int k = 0; k < terms::series_count; ++k) {
            sums.earth[k] = load<V>(&b.earth[k][i]);
        }
        sums.del_psi = load<V>(&b.sun.del_psi[i]);
        sums.del_epsilon = load<V>(&b.sun.del_epsilon[i]);
        const V jme = load<V>(&b.jme[i]);
        const geocentric_steps::sun<lanes> geocentric =
            geocentric_steps::sun_of<lanes>(sums, load<V>(&b.jd[i]), load<V>(&b.jc[i]), jme);
        geocentric_steps::store_sun<lanes>(b.sun, i, geocentric);
        // The equation of time needs alpha, del_psi and the cosine of the obliquity from the steps
        // just done, so want.eot has an effect only together with from_sums. Without it the eot
        // column keeps what it held.
        if (want.eot) {
            store(&b.sun.eot[i],
                  geocentric_steps::equation_of_time<lanes>(
                      jme, geocentric.alpha, geocentric.del_psi, geocentric.epsilon_trig.cos));
        }
        // The sines and cosines of alpha and delta are handed on from the geocentric steps instead
        // of being computed again from the angles. Of the terms made here only xi is written back;
        // the Greenwich hour angle's sine and cosine and sin_xi stay local, so their columns hold
        // nothing new after a from_sums run.
        sun = instant_terms<lanes>(geocentric.nu, geocentric.r, geocentric.alpha,
                                   geocentric.alpha_trig, geocentric.delta_trig);
        store(&b.xi[i], sun.xi);
    } else {
        // Again positional: nu, alpha, the Greenwich hour angle's sine and cosine, delta's, then
        // xi and sin_xi. site_block_points builds the same structure in the same order, so a
        // change to the fields of instant touches both places.
        sun = {load<V>(&b.nu[i]),
               load<V>(&b.alpha[i]),
               load_trig<lanes>(&b.sin_greenwich_hour_angle[i], &b.cos_greenwich_hour_angle[i]),
               load_trig<lanes>(&b.sin_delta[i], &b.cos_delta[i]),
               load<V>(&b.xi[i]),
               load<V>(&b.sin_xi[i])};
    }
    // With raw_site the block holds a site's inputs (latitude, elevation, pressure, temperature,
    // slope) and its terms are derived here; otherwise the terms were derived beforehand and are
    // only loaded.
    if (want.raw_site) {
        const site_position<lanes> position =
            site_position_of<lanes>(load<V>(&b.latitude[i]), load<V>(&b.elevation[i]));
        // Only the latitude's sine and cosine go back to the block. The remaining derived terms,
        // x, y, the refraction factor and the other sines and cosines, live in `at` for this group
        // alone.
        store(&b.sin_latitude[i], position.latitude.sin);
        store(&b.cos_latitude[i], position.latitude.cos);
        at = site_terms<lanes>(load<V>(&b.longitude[i]), load<V>(&b.pressure[i]),
                               load<V>(&b.temperature[i]), load<V>(&b.atmos_refract[i]),
                               position.latitude, position.x, position.y, load<V>(&b.slope[i]),
                               load<V>(&b.azm_rotation[i]), want.incidence);
    } else {
        at = site_terms_at<lanes>(b, i);
    }
    const results<lanes> out = observe<lanes>(sun, at, want);
    // the angles not asked for are zero
    store(&b.h[i], want.angles ? out.h : V{});
    store(&b.del_alpha[i], want.angles ? out.del_alpha : V{});
    store(&b.delta_prime[i], want.angles ? out.delta_prime : V{});
    store(&b.alpha_prime[i], want.angles ? out.alpha_prime : V{});
    store(&b.h_prime[i], want.angles ? out.h_prime : V{});
    store(&b.e0[i], out.e0);
    store(&b.del_e[i], out.del_e);
    store(&b.e[i], out.e);
    store(&b.zenith[i], out.zenith);
    store(&b.azimuth_astro[i], out.azimuth_astro);
    store(&b.azimuth[i], out.azimuth);
    // Unlike the angles above, which are set to zero when not asked for, the incidence column is
    // left untouched without want.incidence.
    if (want.incidence) {
        store(&b.incidence[i], out.incidence);
    }
}

// Takes whole groups, so the last one may reach past count: with count 5 and four lanes the groups
// start at 0 and 4, and the second covers points 4 to 7. The inputs of points 5 to 7 must
// therefore be filled first, which pad does.
template <int lanes>
QORV_INLINE void observe_block(observer_block &block, int count, observer_results want) {
    for (int first = 0; first < count; first += lanes) {
        observe_lanes<lanes>(block, first, want);
    }
}

// One wrapper for each width, so that the shared template can be compiled under a different target
// attribute each time. The lane counts are the doubles that fit a register: 2 in 128 bits, 4 in
// 256, 8 in 512.
void observe_scalar(observer_block &block, int count, observer_results want) {
    observe_block<1>(block, count, want);
}
void observe_sse2(observer_block &block, int count, observer_results want) {
    observe_block<2>(block, count, want);
}

#if defined(__x86_64__)
// Set only on x86-64, and tested below wherever an AVX variant is defined or chosen. Elsewhere
// only the one-lane and two-lane variants exist, the latter through the compiler's generic vector
// types.
#define QORV_LIBSPA_DISPATCH 1
__attribute__((target("avx2"))) void observe_avx2(observer_block &block, int count,
                                                  observer_results want) {
    observe_block<4>(block, count, want);
}
__attribute__((target("avx512f"))) void observe_avx512(observer_block &block, int count,
                                                       observer_results want) {
    observe_block<8>(block, count, want);
}
#endif

// The lanes past count, up to the next multiple of 8, take point 0's inputs: they are
// computed alongside and never read.
void pad(observer_block &b, int count, observer_results want) {
    // Integer division rounds up to a multiple of 8: count 5 gives 12 / 8 * 8 = 8, count 8 stays 8
    // and count 9 gives 16. Eight is the widest group, so the same padding serves each width. The
    // cap at n keeps the fill inside the columns; count must be from 1 to n, since column[0] is
    // the source and a larger count would reverse the range.
    const int end = std::min(observer_block::n, (count + 7) / 8 * 8);
    auto fill = [&](std::initializer_list<double *> columns) {
        for (double *column : columns) {
            std::fill(column + count, column + end, column[0]);
        }
    };
    // These three are read by observe_lanes whether the site terms are raw or already derived; the
    // other columns depend on the mode. A new input column read there has to be added to the
    // matching list here.
    fill({b.longitude, b.atmos_refract, b.azm_rotation});
    if (want.from_sums) {
        fill({b.jd, b.jc, b.jme, b.sun.del_psi, b.sun.del_epsilon});
        for (double *column : b.earth) {
            std::fill(column + count, column + end, column[0]);
        }
    } else {
        fill({b.nu, b.alpha, b.sin_greenwich_hour_angle, b.cos_greenwich_hour_angle, b.sin_delta,
              b.cos_delta, b.xi, b.sin_xi});
    }
    if (want.raw_site) {
        fill({b.latitude, b.elevation, b.pressure, b.temperature, b.slope});
    } else {
        // These are the columns site_terms_at loads, less the three filled above.
        fill({b.refraction_factor, b.sin_longitude, b.cos_longitude, b.sin_latitude,
              b.cos_latitude, b.sin_slope, b.cos_slope, b.x, b.y});
    }
}

// Sites [first, first + lanes) of the block.
template <int lanes> QORV_INLINE void site_lanes(site_block &b, int first, bool incidence) {
    using V = real_t<lanes>;
    const int i = first;
    const site_position<lanes> position =
        site_position_of<lanes>(load<V>(&b.latitude[i]), load<V>(&b.elevation[i]));
    // the atmos_refract and azm_rotation of the terms are the inputs themselves
    const site<lanes> terms = site_terms<lanes>(
        load<V>(&b.longitude[i]), load<V>(&b.pressure[i]), load<V>(&b.temperature[i]), V{},
        position.latitude, position.x, position.y, load<V>(&b.slope[i]), V{}, incidence);
    // Only derived columns are written, never the inputs, so the same block can be run again with
    // the same result. The slope's sine and cosine are stored whether or not incidence was asked
    // for.
    store(&b.sin_latitude[i], position.latitude.sin);
    store(&b.cos_latitude[i], position.latitude.cos);
    store(&b.x[i], position.x);
    store(&b.y[i], position.y);
    store(&b.sin_longitude[i], terms.longitude_trig.sin);
    store(&b.cos_longitude[i], terms.longitude_trig.cos);
    store(&b.refraction_factor[i], terms.refraction_factor);
    store(&b.sin_slope[i], terms.slope.sin);
    store(&b.cos_slope[i], terms.slope.cos);
}

template <int lanes>
QORV_INLINE void site_lanes_of_block(site_block &b, int count, bool incidence) {
    for (int first = 0; first < count; first += lanes) {
        site_lanes<lanes>(b, first, incidence);
    }
}

void sites_scalar(site_block &block, int count, bool incidence) {
    site_lanes_of_block<1>(block, count, incidence);
}
void sites_sse2(site_block &block, int count, bool incidence) {
    site_lanes_of_block<2>(block, count, incidence);
}

#ifdef QORV_LIBSPA_DISPATCH
__attribute__((target("avx2"))) void sites_avx2(site_block &block, int count, bool incidence) {
    site_lanes_of_block<4>(block, count, incidence);
}
__attribute__((target("avx512f"))) void sites_avx512(site_block &block, int count,
                                                     bool incidence) {
    site_lanes_of_block<8>(block, count, incidence);
}
#endif

template <int lanes> QORV_INLINE real_t<lanes> broadcast(double value) {
    real_t<lanes> v;
    for (int j = 0; j < lanes; ++j) {
        v[j] = value;
    }
    return v;
}

// Lanes [group, group + lanes) of a result into its column, whose element 0 is
// site `first`'s: those of them in [first, end).
template <int lanes>
QORV_INLINE void put(double *column, const real_t<lanes> &v, int group, int first, int end) {
    // A group wholly inside the range is stored in one go; only the groups at the two ends need
    // the slower way below.
    if (group >= first && group + lanes <= end) {
        store(column + (group - first), v);
        return;
    }
    // The group goes through a local array so that nothing outside the caller's column is written.
    // With four lanes, first 5 and end 11, group 4 copies lanes 1 to 3 to elements 0 to 2, and
    // group 8 copies lanes 0 to 2 to elements 3 to 5.
    double lane[lanes];
    store(lane, v);
    const int from = std::max(group, first);
    const int to = std::min(group + lanes, end);
    std::memcpy(column + (from - first), lane + (from - group),
                static_cast<std::size_t>(to - from) * sizeof(double));
}

// Sites [first, end) of a site block at an instant, `lanes` at a time from the group of lanes
// that holds site first; the lanes past the block's count hold site 0's terms.
template <int lanes>
QORV_INLINE void site_block_points(const spa_instant &t, const spa_site_block &b, int first,
                                   int end, const spa_point_columns &out, observer_results want) {
    // The instant is the same for the whole range, so its terms are spread over the lanes once,
    // before the loop.
    const instant<lanes> sun{broadcast<lanes>(t.nu),
                             broadcast<lanes>(t.alpha),
                             {broadcast<lanes>(t.sin_greenwich_hour_angle),
                              broadcast<lanes>(t.cos_greenwich_hour_angle)},
                             {broadcast<lanes>(t.sin_delta), broadcast<lanes>(t.cos_delta)},
                             broadcast<lanes>(t.xi),
                             broadcast<lanes>(t.sin_xi)};
    // Starts at the multiple of lanes at or below first: site 5 with four lanes starts at 4. A
    // site thus keeps the same group and lane wherever the range begins, and put drops the lanes
    // before first.
    for (int i = first - first % lanes; i < end; i += lanes) {
        const results<lanes> r = observe<lanes>(sun, site_terms_at<lanes>(b, i), want);
        // the angles' results are unset without want.angles, and their columns null
        const std::pair<double *, const real_t<lanes> *> fields[] = {
            {out.h, &r.h},
            {out.del_alpha, &r.del_alpha},
            {out.delta_prime, &r.delta_prime},
            {out.alpha_prime, &r.alpha_prime},
            {out.h_prime, &r.h_prime},
            {out.e0, &r.e0},
            {out.del_e, &r.del_e},
            {out.e, &r.e},
            {out.zenith, &r.zenith},
            {out.azimuth_astro, &r.azimuth_astro},
            {out.azimuth, &r.azimuth},
            {out.incidence, &r.incidence}};
        // The null test comes before the value is read, which matters for the angles:
        // site_block_points_with sets want.angles as soon as one of their columns is present, so
        // an unset angle result is never dereferenced.
        for (const auto &[column, value] : fields) {
            if (column != nullptr) {
                put<lanes>(column, *value, i, first, end);
            }
        }
    }
}

void site_block_points_scalar(const spa_instant &instant, const spa_site_block &block, int first,
                              int end, const spa_point_columns &out, observer_results want) {
    site_block_points<1>(instant, block, first, end, out, want);
}
void site_block_points_sse2(const spa_instant &instant, const spa_site_block &block, int first,
                            int end, const spa_point_columns &out, observer_results want) {
    site_block_points<2>(instant, block, first, end, out, want);
}

#ifdef QORV_LIBSPA_DISPATCH
__attribute__((target("avx2"))) void site_block_points_avx2(const spa_instant &instant,
                                                            const spa_site_block &block, int first,
                                                            int end, const spa_point_columns &out,
                                                            observer_results want) {
    site_block_points<4>(instant, block, first, end, out, want);
}
__attribute__((target("avx512f"))) void
site_block_points_avx512(const spa_instant &instant, const spa_site_block &block, int first,
                         int end, const spa_point_columns &out, observer_results want) {
    site_block_points<8>(instant, block, first, end, out, want);
}
#endif

} // namespace

// Writes the results of sites first to first + count - 1 into the caller's columns, site first at
// element 0. A count of zero or less writes nothing.
void site_block_points_with(vector_width width, const spa_instant &instant,
                            const spa_site_block &block, int first, int count,
                            const spa_point_columns &columns, bool incidence) {
    if (count <= 0) {
        return;
    }
    // One angle column is enough to have the angles computed; with none of the five, they are not
    // requested. The incidence is requested by the caller's flag instead, not by its column.
    const bool angles = columns.h != nullptr || columns.del_alpha != nullptr ||
                        columns.delta_prime != nullptr || columns.alpha_prime != nullptr ||
                        columns.h_prime != nullptr;
    // The last three flags are off because the block already holds derived site terms and the
    // instant is finished: there are no sums, no raw inputs and no equation of time to handle.
    const observer_results want{angles, incidence, false, false, false};
    const int end = first + count;
    if (width == vector_width::scalar) {
        site_block_points_scalar(instant, block, first, end, columns, want);
        return;
    }
#ifdef QORV_LIBSPA_DISPATCH
    // A width this machine lacks falls through to the two-lane variant. As the lanes get the same
    // bits at each width, that changes the speed and not the results.
    if (vector_width_available(width)) {
        if (width == vector_width::avx512) {
            site_block_points_avx512(instant, block, first, end, columns, want);
            return;
        }
        if (width == vector_width::avx2) {
            site_block_points_avx2(instant, block, first, end, columns, want);
            return;
        }
    }
#endif
    (void)width;
    site_block_points_sse2(instant, block, first, end, columns, want);
}

// Derives the site terms of the first count sites in place. Past count the derived columns are
// written only as far as the last group reaches: with count 5, two lanes write up to index 5 and
// eight lanes up to index 7, so those elements should not be relied on.
void site_block_with(vector_width width, site_block &block, int count, bool incidence) {
    if (count <= 0) {
        return;
    }
    const int end = std::min(site_block::n, (count + 7) / 8 * 8);
    // These are the six inputs site_lanes loads; atmos_refract and azm_rotation take no part in
    // the derivation and need no padding here.
    for (double *column : {block.latitude, block.elevation, block.longitude, block.pressure,
                           block.temperature, block.slope}) {
        std::fill(column + count, column + end, column[0]);
    }
    if (width == vector_width::scalar) {
        sites_scalar(block, count, incidence);
        return;
    }
#ifdef QORV_LIBSPA_DISPATCH
    if (vector_width_available(width)) {
        if (width == vector_width::avx512) {
            sites_avx512(block, count, incidence);
            return;
        }
        if (width == vector_width::avx2) {
            sites_avx2(block, count, incidence);
            return;
        }
    }
#endif
    (void)width;
    sites_sse2(block, count, incidence);
}

void observer_block_with(vector_width width, observer_block &block, int count,
                         observer_results want) {
    if (count <= 0) {
        return;
    }
    // Padding must come before the steps, since the vector variants load whole groups. It writes
    // only input columns at count and beyond, so the caller's points are unchanged.
    pad(block, count, want);
    if (width == vector_width::scalar) {
        observe_scalar(block, count, want);
        return;
    }
#ifdef QORV_LIBSPA_DISPATCH
    if (vector_width_available(width)) {
        if (width == vector_width::avx512) {
            observe_avx512(block, count, want);
            return;
        }
        if (width == vector_width::avx2) {
            observe_avx2(block, count, want);
            return;
        }
    }
#endif
    (void)width;
    observe_sse2(block, count, want);
}

} // namespace qorv::libspa
