// The observer's steps for a block of points, several points at a time, one per vector lane
// (observer_steps.h). Compiled for SSE2, AVX2 and AVX-512F as the sums are; every lane gets
// the bits of spa_calculate's one-lane steps.
#include <algorithm>
#include <initializer_list>

#include "observer_steps.h"
#include "spa_engine.h"

namespace qorv::libspa {
namespace {

using namespace vector_math;

// Points [first, first + lanes) of the block.
template <int lanes> QORV_INLINE void observe_lanes(observer_block &b, int first, bool incidence) {
    using V = real_t<lanes>;
    const observer_steps::inputs<lanes> in{load<V>(&b.nu[first]),
                                           load<V>(&b.r[first]),
                                           load<V>(&b.alpha[first]),
                                           load<V>(&b.sin_alpha[first]),
                                           load<V>(&b.cos_alpha[first]),
                                           load<V>(&b.sin_delta[first]),
                                           load<V>(&b.cos_delta[first]),
                                           load<V>(&b.longitude[first]),
                                           load<V>(&b.pressure[first]),
                                           load<V>(&b.temperature[first]),
                                           load<V>(&b.atmos_refract[first]),
                                           load<V>(&b.sin_latitude[first]),
                                           load<V>(&b.cos_latitude[first]),
                                           load<V>(&b.x[first]),
                                           load<V>(&b.y[first]),
                                           load<V>(&b.slope[first]),
                                           load<V>(&b.azm_rotation[first])};
    const observer_steps::results<lanes> out = observer_steps::observe<lanes>(in, incidence);
    store(&b.h[first], out.h);
    store(&b.xi[first], out.xi);
    store(&b.del_alpha[first], out.del_alpha);
    store(&b.delta_prime[first], out.delta_prime);
    store(&b.alpha_prime[first], out.alpha_prime);
    store(&b.h_prime[first], out.h_prime);
    store(&b.e0[first], out.e0);
    store(&b.del_e[first], out.del_e);
    store(&b.e[first], out.e);
    store(&b.zenith[first], out.zenith);
    store(&b.azimuth_astro[first], out.azimuth_astro);
    store(&b.azimuth[first], out.azimuth);
    if (incidence) {
        store(&b.incidence[first], out.incidence);
    }
}

template <int lanes>
QORV_INLINE void observe_block(observer_block &block, int count, bool incidence) {
    for (int first = 0; first < count; first += lanes) {
        observe_lanes<lanes>(block, first, incidence);
    }
}

void observe_sse2(observer_block &block, int count, bool incidence) {
    observe_block<2>(block, count, incidence);
}

#if defined(__x86_64__)
#define QORV_LIBSPA_DISPATCH 1
__attribute__((target("avx2"))) void observe_avx2(observer_block &block, int count,
                                                  bool incidence) {
    observe_block<4>(block, count, incidence);
}
__attribute__((target("avx512f"))) void observe_avx512(observer_block &block, int count,
                                                       bool incidence) {
    observe_block<8>(block, count, incidence);
}
#endif

// The lanes past count, up to the next multiple of 8, take point 0's inputs: they are
// computed alongside and never read.
void pad(observer_block &b, int count) {
    const int end = std::min(record_block, (count + 7) / 8 * 8);
    for (double *column : {b.nu, b.r, b.alpha, b.sin_alpha, b.cos_alpha, b.sin_delta, b.cos_delta,
                           b.longitude, b.pressure, b.temperature, b.atmos_refract, b.sin_latitude,
                           b.cos_latitude, b.x, b.y, b.slope, b.azm_rotation}) {
        std::fill(column + count, column + end, column[0]);
    }
}

} // namespace

void observer_block_with(vector_width width, observer_block &block, int count, bool incidence) {
    if (count <= 0) {
        return;
    }
    pad(block, count);
#ifdef QORV_LIBSPA_DISPATCH
    if (vector_width_available(width)) {
        if (width == vector_width::avx512) {
            observe_avx512(block, count, incidence);
            return;
        }
        if (width == vector_width::avx2) {
            observe_avx2(block, count, incidence);
            return;
        }
    }
#endif
    (void)width;
    observe_sse2(block, count, incidence);
}

} // namespace qorv::libspa
