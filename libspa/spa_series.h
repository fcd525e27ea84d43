/*
 * libspa extensions beyond NREL's interface, for callers that evaluate many records.
 *
 * Includable from C and C++.
 */
#ifndef QORV_LIBSPA_SPA_SERIES_H
#define QORV_LIBSPA_SPA_SERIES_H

#include <stddef.h>

#include "spa.h"

#ifdef __cplusplus
extern "C" {
#endif

/* spa_calculate on each of the count records: codes[i] is what spa_calculate(&records[i])
 * returns, and every record gets the same bits it would get from that call. The records are
 * evaluated several at a time where that is faster. */
void spa_calculate_series(spa_data *records, int *codes, size_t count);

/* The vector width every call of the process computes with: "avx512", "avx2", "sse2" or
 * "scalar" (one lane per operation). It is
 * the widest the processor has, unless the environment variable QORV_VECTOR_WIDTH names a
 * narrower one (or the same); the variable is read once, at the first call that computes or
 * asks. Every width gives the same bits, so the variable changes only the speed. A value that
 * names no width, or one the processor lacks, is not taken: the process computes with the
 * widest, and spa_vector_width_refusal gives the reason (otherwise it gives NULL). */
const char *spa_vector_width(void);
const char *spa_vector_width_refusal(void);

/* The equation of time in minutes, from the intermediates that a successful spa_calculate
 * (any selector) has written to *spa: the same bits as the eot field that SPA_ZA_RTS and
 * SPA_ALL fill in, without their sunrise, transit and sunset. */
double spa_equation_of_time(const spa_data *spa);

/* Sunrise, transit and sunset of the record's calendar date (year, month, day) taken as a UT
 * day, by the steps of SPA_ZA_RTS (appendix A.2) at the record's longitude, latitude and
 * delta_t, with two differences: the sun's elevation at sunrise and sunset is h0_prime
 * (degrees; SPA_ZA_RTS takes -(0.26667 + atmos_refract)), and each event keeps its day.
 * Each is a fraction of the date's UT day from 0 h UT: the transit from m0 limited to [0, 1);
 * the sunrise from m1 = m0 - H0/360, a day earlier where that was negative, and the sunset
 * from m2 = m0 + H0/360, a day later where that was 1 or more, each taken in [0, 1) for the
 * steps after. Where the sun does not cross h0_prime that day, sunrise and sunset are NaN
 * and the transit is still written. Returns what spa_calculate returns for the record's
 * inputs; on an error nothing is written. */
int spa_ut_day_events(const spa_data *record, double h0_prime, double *transit, double *sunrise,
                      double *sunset);

/*
 * spa_calculate in two halves, for many instants at many sites: the half that depends on the
 * instant alone once per instant, what depends on the site alone once per site, and the
 * observer's steps per point. Each point gets the bits spa_calculate gives the record of its
 * instant's and site's inputs.
 */

/* The instant's half. */
typedef struct {
    /* the time inputs it was made from, as in spa_data */
    int year, month, day, hour, minute;
    double second, delta_ut1, delta_t, timezone;
    /* spa_data's intermediates from jd to delta, and the equation of time (minutes) */
    double jd, jc, jde, jce, jme;
    double l, b, r, theta, beta;
    double x0, x1, x2, x3, x4;
    double del_psi, del_epsilon, epsilon0, epsilon, del_tau, lamda, nu0, nu, alpha, delta;
    double eot;
    /* what the observer's steps take along: the sine and cosine of the Greenwich hour angle
     * nu - alpha and of delta, the parallax xi (degrees) and its sine */
    double sin_greenwich_hour_angle, cos_greenwich_hour_angle, sin_delta, cos_delta;
    double xi, sin_xi;
} spa_instant;

/* A site. */
typedef struct {
    /* the site inputs it was made from, as in spa_data */
    double longitude, latitude, elevation, pressure, temperature, atmos_refract;
    double slope, azm_rotation;
    int function;
    /* what depends on the site alone: the sines and cosines of the latitude, the longitude
     * and (with SPA_ZA_INC or SPA_ALL) the slope, the observer's geocentric position (x, y),
     * the factor of pressure and temperature in the refraction, and whether its points take
     * the published procedure */
    double sin_latitude, cos_latitude, sin_longitude, cos_longitude, sin_slope, cos_slope;
    double x, y, refraction_factor;
    int published;
} spa_site;

/* The observer's results at one instant and site: spa_data's fields of the same names
 * (incidence with SPA_ZA_INC or SPA_ALL), r and eot included, which for a site of the
 * published procedure are its record's own. */
typedef struct {
    double h, xi, del_alpha, delta_prime, alpha_prime, h_prime;
    double e0, del_e, e, zenith, azimuth_astro, azimuth, incidence;
    double r, eot;
} spa_point;

/* Read the time inputs (year .. second, delta_ut1, delta_t, timezone) or the site inputs
 * (longitude, latitude, elevation, pressure, temperature, atmos_refract, function, and with
 * SPA_ZA_INC or SPA_ALL slope and azm_rotation) of *record into the half's input fields.
 * Return 0 and fill in the rest of the half, or nonzero when those inputs alone fail
 * spa_calculate's checks; a record passes them exactly when both of its halves do. */
int spa_calculate_instant(const spa_data *record, spa_instant *instant);
int spa_calculate_site(const spa_data *record, spa_site *site);

/* spa_calculate_instant on each of count records: codes[i] and instants[i] as it gives them
 * for records[i], the same bits, with the sums of several instants at once in vector lanes. */
void spa_calculate_instants(const spa_data *records, spa_instant *instants, int *codes,
                            size_t count);

/* spa_calculate_site on each of count records: codes[i] and sites[i] as it gives them for
 * records[i], the same bits, with the trigonometry of several sites at once in vector lanes. */
void spa_calculate_sites(const spa_data *records, spa_site *sites, int *codes, size_t count);

/* spa_calculate_series with two savings. With eot not null, eot[i] is what
 * spa_equation_of_time(&records[i]) gives after a successful record (untouched otherwise),
 * from the sines and cosines the record's calculation had at hand. With site not null (made
 * by spa_calculate_site with code 0; see below), every record first gets the site's inputs
 * (longitude, latitude, elevation, pressure, temperature, atmos_refract, slope, azm_rotation)
 * and function, and the site's terms are taken instead of each record's own. */
void spa_calculate_series_at(const spa_site *site, spa_data *records, int *codes, double *eot,
                             size_t count);

/* The record of an instant's and a site's inputs (the other fields zero). */
void spa_record_of(const spa_instant *instant, const spa_site *site, spa_data *record);

/* The observer's steps at a site and instant made by the two functions above. */
void spa_calculate_point(const spa_instant *instant, const spa_site *site, spa_point *point);

/* spa_calculate_point at one instant for each of count sites, points[i] for sites[i]: the
 * same bits, with the observer's steps of several sites at once in vector lanes. With angles
 * zero, h, del_alpha, delta_prime, alpha_prime and h_prime are left out (zero), which saves
 * a fifth of the time. */
void spa_calculate_points(const spa_instant *instant, const spa_site *sites, spa_point *points,
                          size_t count, int angles);

/*
 * The same observer's steps for a block of sites side by side, written as columns: no site's
 * terms gathered into vector lanes and no point's results scattered out of them, for grids
 * that evaluate each site at many instants.
 */

#define SPA_SITE_BLOCK 32

/* Up to SPA_SITE_BLOCK sites, site j at index j of every array of spa_site's fields; past
 * count, the arrays hold site 0's values (zeros for an empty block). */
typedef struct {
    int count;
    /* how many of the sites take the published procedure, and compute the incidence */
    int published_count, incidence_count;
    double longitude[SPA_SITE_BLOCK], latitude[SPA_SITE_BLOCK], elevation[SPA_SITE_BLOCK];
    double pressure[SPA_SITE_BLOCK], temperature[SPA_SITE_BLOCK];
    double atmos_refract[SPA_SITE_BLOCK], slope[SPA_SITE_BLOCK], azm_rotation[SPA_SITE_BLOCK];
    int function[SPA_SITE_BLOCK];
    double sin_latitude[SPA_SITE_BLOCK], cos_latitude[SPA_SITE_BLOCK];
    double sin_longitude[SPA_SITE_BLOCK], cos_longitude[SPA_SITE_BLOCK];
    double sin_slope[SPA_SITE_BLOCK], cos_slope[SPA_SITE_BLOCK];
    double x[SPA_SITE_BLOCK], y[SPA_SITE_BLOCK], refraction_factor[SPA_SITE_BLOCK];
    int published[SPA_SITE_BLOCK];
} spa_site_block;

/* The block of sites [0, count), count at most SPA_SITE_BLOCK, and site j of a block back. */
void spa_site_block_of(const spa_site *sites, int count, spa_site_block *block);
void spa_site_of_block(const spa_site_block *block, int j, spa_site *site);

/* Where spa_calculate_block_points and spa_calculate_series_columns write each of spa_point's
 * fields and the julian day: an array of doubles, or null for a field not wanted. */
typedef struct {
    double *h, *xi, *del_alpha, *delta_prime, *alpha_prime, *h_prime;
    double *e0, *del_e, *e, *zenith, *azimuth_astro, *azimuth, *incidence;
    double *r, *eot;
    double *jd; /* and the julian day */
} spa_point_columns;

/* spa_calculate_point at one instant for sites [first, first + count) of a block (made from
 * spa_calculate_site's sites with code 0): each field asked for of site first + k's point
 * into element k of its column, the same bits. With none of h, del_alpha, delta_prime,
 * alpha_prime and h_prime asked for, those angles are not computed. */
void spa_calculate_block_points(const spa_instant *instant, const spa_site_block *block, int first,
                                int count, const spa_point_columns *columns);

/* spa_calculate_series_at(site, records, codes, NULL, count) with the results of each
 * successful record i written to element i of the columns asked for, not to the record: the
 * same bits as spa_point's fields and jd of that call's record (incidence with SPA_ZA_INC or
 * SPA_ALL, eot as spa_equation_of_time gives it). A record's own output fields may be left
 * unwritten. With none of h, del_alpha, delta_prime, alpha_prime and h_prime asked for, those
 * angles are not computed. */
void spa_calculate_series_columns(const spa_site *site, spa_data *records, int *codes,
                                  const spa_point_columns *columns, size_t count);

#ifdef __cplusplus
}
#endif

#endif
