// libspa internals shared by spa.cpp, the term-sum kernels, the tests and the benchmarks.
// Not part of the public interface (that is spa.h).
#pragma once

#include <cstddef>

#include "spa.h"
#include "spa_series.h"
#include "spa_terms.h"

namespace qorv::libspa {

// pi, for every conversion between degrees and radians in the library and its tests.
inline constexpr double pi = 3.1415926535897932384626433832795028841971;

// The sun's apparent radius in degrees: its upper limb meets the refraction's horizon.
inline constexpr double sun_radius = 0.26667;

// The two large sums of the algorithm at one instant.
struct periodic_sums {
    // Raw sums of the thirteen earth periodic series, indexed by terms::series:
    // earth[s] = sum of A cos(B + C jme) over the terms of series s (1e-8 rad or 1e-8 AU).
    double earth[terms::series_count];
    double del_psi_deg;     // nutation in longitude
    double del_epsilon_deg; // nutation in obliquity
};

// The instant of a record in the algorithm's time scales, and the five nutation arguments
// X0..X4 in degrees (not reduced): everything the sums depend on.
struct sum_arguments {
    double jd, jc, jde, jce, jme;
    double x_deg[5];
};

// An evaluation of both sums: from jme (Julian ephemeris millennia), jce (centuries) and the
// five nutation arguments X0..X4 in degrees. Exchangeable, so that tests and benchmarks can run
// the whole calculation with another evaluation.
using periodic_sums_kernel = void (*)(double jme, double jce, const double x_deg[5],
                                      periodic_sums *sums);

// The evaluation spa_calculate uses: many terms at a time, by polynomial (fast_sums.cpp).
void library_periodic_sums(double jme, double jce, const double x_deg[5], periodic_sums *sums);

// The textbook evaluation (textbook_sums.cpp): every earth periodic term with its own libm
// cosine, every nutation term with its own sine and cosine, summed in table order.
void textbook_periodic_sums(double jme, double jce, const double x_deg[5], periodic_sums *sums);

// The published procedure with the textbook sums: NREL's own figures (bit for bit on its
// reference tables, but for a few intermediates one ulp off).
int calculate_textbook(spa_data *spa);

// The vector widths of every kernel (process_vector_width() is the one the calls take); each
// gives the same bits.
// scalar: one lane per operation, as written (the compiler's baseline instructions).
enum class vector_width { scalar, sse2, avx2, avx512 };
bool vector_width_available(vector_width width);
void library_periodic_sums_with(vector_width width, double jme, double jce, const double x_deg[5],
                                periodic_sums *sums);

// The steps of spa_calculate that spa_calculate_series (spa_series.cpp) and the halves
// (spa_halves.cpp) run themselves; the input checks are input_checks.h's.

// The arguments of the sums at a record's instant; its inputs must pass validate_inputs.
sum_arguments record_sum_arguments(const spa_data &spa);

// The records whose sums are evaluated together, one record per vector lane.
inline constexpr int record_block = 32;

// The arguments of the sums of the records of a block, lane j for record j.
struct record_block_arguments {
    double jme[record_block];
    double jce[record_block];
    double x_deg[5][record_block];
};

// library_periodic_sums of each record of a whole block, the same bits, with every term
// evaluated for many records at once (series_sums.cpp). An unavailable width falls back to
// sse2.
void block_periodic_sums_with(vector_width width, const record_block_arguments &arguments,
                              periodic_sums sums[record_block]);

// record_sum_arguments of each of count (at most record_block) records, at[j] for records[j],
// the same bits, several records at a time in vector lanes.
void block_sum_arguments(spa_data *const records[], int count, sum_arguments at[]);

// library_periodic_sums of each of count (at most record_block) instants' arguments: a whole
// block's with block_periodic_sums_with, a partial block's (the end of a series) each across its
// terms, which costs less than the lanes it would leave idle. Both give the same bits.
void record_block_sums(vector_width width, const sum_arguments at[], int count,
                       periodic_sums sums[]);

// spa_data's fields from l to delta of up to n instants, index j for instant j, with the
// sines and cosines the later steps take along and the equation of time (minutes), as
// geocentric_steps.h gives them.
template <int n> struct geocentric_columns {
    double l[n], b[n], r[n], theta[n], beta[n];
    double del_psi[n], del_epsilon[n], epsilon0[n], epsilon[n];
    double del_tau[n], lamda[n], nu0[n], nu[n], alpha[n], delta[n];
    double sin_epsilon[n], cos_epsilon[n], sin_alpha[n], cos_alpha[n], sin_delta[n], cos_delta[n];
    double eot[n];
};

// The observer's steps of up to record_block points, lane j of every array for point j, as
// spa_calculate takes them (observer_steps.h). The instant's inputs are either its terms
// (observer_steps::instant_terms, as spa_calculate_instant keeps them) or its sums, from which
// the lanes first take the steps between the sums and the observer (geocentric_steps.h); the
// site's either its terms (observer_steps::site_terms, as spa_calculate_site keeps them) or
// its raw inputs. The results are spa_data's fields of the same names.
struct observer_block {
    static constexpr int n = record_block;
    // the instant's terms
    double nu[n], alpha[n], sin_greenwich_hour_angle[n], cos_greenwich_hour_angle[n];
    double sin_delta[n], cos_delta[n], xi[n], sin_xi[n];
    // the site's terms
    double longitude[n], atmos_refract[n], refraction_factor[n], azm_rotation[n];
    double sin_longitude[n], cos_longitude[n], sin_latitude[n], cos_latitude[n];
    double sin_slope[n], cos_slope[n], x[n], y[n];
    // the instant's sums and time scales (del_psi and del_epsilon are sun's), and the steps
    // from them
    double jd[n], jc[n], jme[n], earth[terms::series_count][n];
    geocentric_columns<n> sun;
    // the site's raw inputs besides those above (its sines, cosines and x, y are results then)
    double latitude[n], elevation[n], pressure[n], temperature[n], slope[n];
    // the results
    double h[n], del_alpha[n], delta_prime[n], alpha_prime[n], h_prime[n];
    double e0[n], del_e[n], e[n], zenith[n], azimuth_astro[n], azimuth[n], incidence[n];
};

// Which results observer_block_with gives: always e0 to azimuth; h, del_alpha, delta_prime,
// alpha_prime and h_prime with `angles`, incidence with `incidence`, and from what.
struct observer_results {
    bool angles;
    bool incidence;
    bool from_sums; // the instant's sums, not its terms (and xi among the results)
    bool raw_site;  // the site's raw inputs, not its terms
    bool eot;       // from the sums, the equation of time too
};

// The steps of points [0, count) of the block, several points per vector lane group of the
// given width (observer_block.cpp). Each point gets the bits spa_calculate's own steps give
// it. An unavailable width falls back to sse2.
void observer_block_with(vector_width width, observer_block &block, int count,
                         observer_results results);

// The observer's steps of sites [first, first + count) of a site block at an instant, several
// sites per vector lane group of the given width (observer_block.cpp), each result asked for
// straight into its column, element k for site first + k: e0 to azimuth, incidence (zero
// without `incidence`, else as if every site computed it), and h to h_prime, computed only
// when one of them is asked for. Each point gets the bits of spa_calculate's one lane; xi, r,
// eot and the sites of the published procedure are left to the caller. An unavailable width
// falls back to sse2.
void site_block_points_with(vector_width width, const spa_instant &instant,
                            const spa_site_block &block, int first, int count,
                            const spa_point_columns &columns, bool incidence);

// What depends on the site alone of up to record_block sites, lane j for site j
// (observer_steps.h's site_position_of and site_terms), as spa_calculate_site keeps it.
struct site_block {
    static constexpr int n = record_block;
    // the inputs
    double latitude[n], elevation[n], longitude[n], pressure[n], temperature[n];
    double slope[n];
    // the results
    double sin_latitude[n], cos_latitude[n], x[n], y[n], sin_longitude[n], cos_longitude[n];
    double refraction_factor[n], sin_slope[n], cos_slope[n];
};

// The terms of sites [0, count) of the block, several sites per vector lane group of the given
// width (observer_block.cpp); the slope's with `incidence` (else sin 0, cos 1). Each site gets
// the bits of spa_calculate's one lane. An unavailable width falls back to sse2.
void site_block_with(vector_width width, site_block &block, int count, bool incidence);

// spa_calculate_sites with the site blocks of the given width; spa_calculate_sites itself uses
// the widest the processor has.
void calculate_sites_with(vector_width width, const spa_data *records, spa_site *sites, int *codes,
                          std::size_t count);

// The widest width the processor has, and the width every call of the process takes
// (vector_width.cpp): the widest, or the narrower one QORV_VECTOR_WIDTH names.
vector_width widest_vector_width();
vector_width process_vector_width();

// What spa_calculate writes to each of `count` (at most record_block) records that pass
// validate_inputs and are not rounding_sensitive, given the arguments of their sums and
// library_periodic_sums of them; the steps after the sums in vector lanes of the given width.
// With a site (spa_calculate_site's, of every record's site inputs and function), its terms
// instead of the records' own; with eot, *eot[j] is record j's spa_equation_of_time.
void calculate_checked_block(vector_width width, spa_data *const records[],
                             const sum_arguments at[], const periodic_sums sums[], int count,
                             const spa_site *site, double *const eot[]);

// The same steps with each record j's results into element index[j] of the columns asked
// for (spa_point_columns), not into the record; the angles h to h_prime only when one of them
// is asked for.
void calculate_checked_block_columns(vector_width width, spa_data *const records[],
                                     const sum_arguments at[], const periodic_sums sums[],
                                     int count, const spa_site *site,
                                     const spa_point_columns &columns, const std::size_t index[]);

// Lane j of an observer block of terms: a site's terms (spa_halves.cpp).
void fill_site_terms(observer_block &block, int j, const spa_site &site);

// The observer's results of a record that spa_calculate completed, as a point (spa_halves.cpp),
// and a point's fields into element k of the columns asked for (jd aside).
spa_point point_of_record(const spa_data &record);
void put_point(const spa_point_columns &columns, std::size_t k, const spa_point &point);

// The site inputs and the function of a site into a record (spa_halves.cpp).
void site_inputs_into(const spa_site &site, spa_data &record);

// What spa_calculate_instant writes besides the time inputs, for a record whose time inputs
// pass validate_instant_inputs, from the arguments of its sums and library_periodic_sums of
// them: spa_calculate's steps of the instant.
void calculate_checked_instant(const sum_arguments &at, const periodic_sums &sums,
                               spa_instant *instant);

// spa_calculate_instants with the block sums of the given width; spa_calculate_instants itself
// uses the widest the processor has.
void calculate_instants_with(vector_width width, const spa_data *records, spa_instant *instants,
                             int *codes, std::size_t count);

// spa_calculate_points with the observer blocks of the given width; spa_calculate_points
// itself uses the widest the processor has.
void calculate_points_with(vector_width width, const spa_instant *instant, const spa_site *sites,
                           spa_point *points, std::size_t count, int angles);

// spa_calculate_block_points with the lanes of the given width; spa_calculate_block_points
// itself uses the widest the processor has.
void calculate_block_points_with(vector_width width, const spa_instant &instant,
                                 const spa_site_block &block, int first, int count,
                                 const spa_point_columns &columns);

// spa_calculate_series_at with the block sums of the given width, or with columns
// spa_calculate_series_columns; spa_calculate_series, spa_calculate_series_at and
// spa_calculate_series_columns themselves use the widest the processor has.
void calculate_series_with(vector_width width, const spa_site *site, spa_data *records, int *codes,
                           double *eot, std::size_t count,
                           const spa_point_columns *columns = nullptr);

// Julian day (UT) of a local clock time (report eq. 4), before any input check: the
// calendar rule of the report, truncating integer parts toward zero, Gregorian correction
// for JD > 2299160. Valid for years from -4712; spa_calculate only calls it with checked input.
double julian_day(int year, int month, int day, int hour, int minute, double second,
                  double delta_ut1, double timezone);

} // namespace qorv::libspa
