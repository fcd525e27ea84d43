// The observer's results at one point, as spa_calculate and spa_calculate_point keep them:
// from one lane of observer_steps.h, or from a lane of an observer block.
#pragma once

#include "observer_steps.h"
#include "spa_engine.h"

namespace qorv::libspa {

// spa_data's fields of the observer's steps (eqs. 32-47).
struct topocentric_sun {
    double h, xi;
    double del_alpha, delta_prime, alpha_prime, h_prime;
    double e0, del_e, e, zenith, azimuth_astro, azimuth;
    double incidence; // with SPA_ZA_INC and SPA_ALL
};

using one_lane = vector_math::real_t<1>;

// The point's steps of the shortcuts in one lane, from the terms of the instant and the site.
inline topocentric_sun shortcut_topocentric_sun_position(const observer_steps::instant<1> &sun,
                                                         const observer_steps::site<1> &site,
                                                         bool incidence) {
    const observer_steps::results<1> out =
        observer_steps::observe<1>(sun, site, {true, incidence, false, false, false});
    return {out.h[0],
            sun.xi[0],
            out.del_alpha[0],
            out.delta_prime[0],
            out.alpha_prime[0],
            out.h_prime[0],
            out.e0[0],
            out.del_e[0],
            out.e[0],
            out.zenith[0],
            out.azimuth_astro[0],
            out.azimuth[0],
            out.incidence[0]};
}

inline topocentric_sun lane_of(const observer_block &block, int j) {
    return {block.h[j],
            block.xi[j],
            block.del_alpha[j],
            block.delta_prime[j],
            block.alpha_prime[j],
            block.h_prime[j],
            block.e0[j],
            block.del_e[j],
            block.e[j],
            block.zenith[j],
            block.azimuth_astro[j],
            block.azimuth[j],
            block.incidence[j]};
}

} // namespace qorv::libspa
