// The two large sums, each term with its own cosine (and sine).
#include <cmath>

#include "spa_engine.h"

namespace qorv::libspa {
namespace {

constexpr double pi = 3.1415926535897932384626433832795028841971;

// (eqs. 9-10)
void earth_periodic_sums(double jme, double sums[terms::series_count]) {
    for (int s = 0; s < terms::series_count; ++s) {
        double sum = 0.0;
        // The bounds are half-open, so L5 (s = 5) takes term 128 alone, and the last series stops
        // at 194, short of the zero padding.
        for (int i = terms::series_first[s]; i < terms::series_first[s + 1]; ++i) {
            sum += terms::earth_a[i] * std::cos(terms::earth_b[i] + terms::earth_c[i] * jme);
        }
        // Stored in the table's 1e-8 units; no scaling happens here.
        sums[s] = sum;
    }
}

// (eqs. 20-23)
void nutation(const double x_deg[5], double jce, double *del_psi_deg, double *del_epsilon_deg) {
    // Both sums build up in 0.0001 arc-seconds, hence the final division by 36000000 = 3600 *
    // 10000 to get degrees.
    double sum_psi = 0.0;
    double sum_epsilon = 0.0;
    for (int i = 0; i < terms::nutation_term_count; ++i) {
        double argument_deg = 0.0;
        for (int j = 0; j < 5; ++j) {
            argument_deg += x_deg[j] * terms::nutation_multiples[i][j];
        }
        const double argument_rad = (pi / 180.0) * argument_deg;
        const double *k = terms::nutation_coefficients[i];
        // The amplitudes drift with jce, in centuries, whereas the earth terms take jme, in
        // millennia.
        sum_psi += (k[0] + k[1] * jce) * std::sin(argument_rad);
        sum_epsilon += (k[2] + k[3] * jce) * std::cos(argument_rad);
    }
    *del_psi_deg = sum_psi / 36000000.0;
    *del_epsilon_deg = sum_epsilon / 36000000.0;
}

} // namespace

// Both functions have internal linkage, so other source files reach them only through this object.
const sum_kernels library_kernels = {earth_periodic_sums, nutation};

} // namespace qorv::libspa
