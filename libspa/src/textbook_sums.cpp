// The textbook evaluation of the two large sums: every earth periodic term with its own libm
// cosine, every nutation term with its own sine and cosine, summed in table order. The
// published procedure's way; the reference the fast evaluation is tested and timed against.
#include <cmath>

#include "spa_engine.h"

namespace qorv::libspa {

void textbook_periodic_sums(double jme, double jce, const double x_deg[5], periodic_sums *sums) {
    // (eqs. 9-10)
    for (int s = 0; s < terms::series_count; ++s) {
        double sum = 0.0;
        for (int i = terms::series_first[s]; i < terms::series_first[s + 1]; ++i) {
            sum += terms::earth_a[i] * std::cos(terms::earth_b[i] + terms::earth_c[i] * jme);
        }
        sums->earth[s] = sum;
    }

    // (eqs. 20-23)
    const double *const y[5] = {terms::nutation_y0, terms::nutation_y1, terms::nutation_y2,
                                terms::nutation_y3, terms::nutation_y4};
    double sum_psi = 0.0;
    double sum_epsilon = 0.0;
    for (int i = 0; i < terms::nutation_term_count; ++i) {
        double argument_deg = 0.0;
        for (int j = 0; j < 5; ++j) {
            argument_deg += x_deg[j] * y[j][i];
        }
        const double argument_rad = (pi / 180.0) * argument_deg;
        sum_psi += (terms::nutation_a[i] + terms::nutation_b[i] * jce) * std::sin(argument_rad);
        sum_epsilon +=
            (terms::nutation_c[i] + terms::nutation_d[i] * jce) * std::cos(argument_rad);
    }
    sums->del_psi_deg = sum_psi / 36000000.0;
    sums->del_epsilon_deg = sum_epsilon / 36000000.0;
}

} // namespace qorv::libspa
