/*
 * libspa: the Solar Position Algorithm of Reda & Andreas (NREL/TP-560-34302, 2008;
 * Solar Energy 76(5), 2004) behind NREL's C interface.
 *
 * The record layout, field names, C types and selector values are those of NREL's SPA
 * header (revision of 08-SEP-2014), so a program built against this header can be linked
 * with another SPA library of the same interface in place of this one.
 *
 * Usage: fill in the input fields, set `function`, call spa_calculate(). It returns 0 and
 * fills the selected outputs, or returns the code of the first invalid input (1..17) and
 * writes nothing. Angles are in degrees unless a field says otherwise.
 *
 * Includable from C and C++.
 */
#ifndef QORV_LIBSPA_SPA_H
#define QORV_LIBSPA_SPA_H

#ifdef __cplusplus
extern "C" {
#endif

/* Values of spa_data.function: what spa_calculate computes. Each later value adds a part;
 * any value not listed behaves like SPA_ZA. */
enum {
    SPA_ZA,     /* zenith and azimuth, with every intermediate of the chain */
    SPA_ZA_INC, /* SPA_ZA plus the incidence angle on a tilted surface */
    SPA_ZA_RTS, /* SPA_ZA plus equation of time, sunrise, transit and sunset */
    SPA_ALL     /* everything */
};

typedef struct {
    /* ----- inputs; valid ranges (error code when outside) ----- */
    int year;            /* 4-digit year, -2000 .. 6000 (1) */
    int month;           /* 1 .. 12 (2) */
    int day;             /* 1 .. 31, not checked against the month's length (3) */
    int hour;            /* local standard time, 0 .. 24 (4) */
    int minute;          /* 0 .. 59, 0 when hour is 24 (5) */
    double second;       /* 0 .. <60, 0 when hour is 24 (6) */
    double delta_ut1;    /* UT1 - UTC in seconds, -1 < delta_ut1 < 1 (17) */
    double delta_t;      /* TT - UT1 in seconds, -8000 .. 8000 (7) */
    double timezone;     /* hours east of Greenwich (negative west), -18 .. 18 (8) */
    double longitude;    /* observer longitude in degrees, negative west, -180 .. 180 (9) */
    double latitude;     /* observer latitude in degrees, negative south, -90 .. 90 (10) */
    double elevation;    /* observer elevation in metres, >= -6500000 (11) */
    double pressure;     /* annual mean local pressure in millibars, 0 .. 5000 (12) */
    double temperature;  /* annual mean local temperature in deg C, > -273 .. 6000 (13) */
    double slope;        /* surface slope from horizontal, degrees, -360 .. 360 (14) */
    double azm_rotation; /* surface azimuth from south, west positive, degrees, -360 .. 360 (15) */
    double atmos_refract; /* refraction at sunrise and sunset, degrees (0.5667 typical),
                             -5 .. 5 (16) */
    int function;         /* SPA_ZA, SPA_ZA_INC, SPA_ZA_RTS or SPA_ALL */

    /* ----- intermediates (degrees unless noted) ----- */
    double jd;  /* Julian day (UT), days */
    double jc;  /* Julian century (UT) */
    double jde; /* Julian ephemeris day (TT), days */
    double jce; /* Julian ephemeris century */
    double jme; /* Julian ephemeris millennium */

    double l; /* Earth heliocentric longitude, [0, 360) */
    double b; /* Earth heliocentric latitude */
    double r; /* Earth radius vector, astronomical units */

    double theta; /* geocentric longitude, [0, 360) */
    double beta;  /* geocentric latitude */

    double x0; /* mean elongation of the moon from the sun (not reduced) */
    double x1; /* mean anomaly of the sun (not reduced) */
    double x2; /* mean anomaly of the moon (not reduced) */
    double x3; /* argument of latitude of the moon (not reduced) */
    double x4; /* longitude of the ascending node of the moon (not reduced) */

    double del_psi;     /* nutation in longitude */
    double del_epsilon; /* nutation in obliquity */
    double epsilon0;    /* mean obliquity of the ecliptic, arc-seconds */
    double epsilon;     /* true obliquity of the ecliptic */

    double del_tau; /* aberration correction */
    double lamda;   /* apparent sun longitude */
    double nu0;     /* Greenwich mean sidereal time, [0, 360) */
    double nu;      /* Greenwich apparent sidereal time */

    double alpha; /* geocentric sun right ascension, [0, 360) */
    double delta; /* geocentric sun declination */

    double h;           /* observer local hour angle, [0, 360) */
    double xi;          /* sun equatorial horizontal parallax */
    double del_alpha;   /* sun right ascension parallax */
    double delta_prime; /* topocentric sun declination */
    double alpha_prime; /* topocentric sun right ascension */
    double h_prime;     /* topocentric local hour angle */

    double e0;    /* topocentric elevation angle, uncorrected */
    double del_e; /* atmospheric refraction correction */
    double e;     /* topocentric elevation angle, corrected */

    double eot;  /* equation of time, minutes (SPA_ZA_RTS, SPA_ALL) */
    double srha; /* sunrise hour angle (SPA_ZA_RTS, SPA_ALL) */
    double ssha; /* sunset hour angle (SPA_ZA_RTS, SPA_ALL) */
    double sta;  /* sun altitude at transit (SPA_ZA_RTS, SPA_ALL) */

    /* ----- outputs ----- */
    double zenith;        /* topocentric zenith angle */
    double azimuth_astro; /* topocentric azimuth, westward from south, [0, 360) */
    double azimuth;       /* topocentric azimuth, eastward from north, [0, 360) */
    double incidence;     /* surface incidence angle (SPA_ZA_INC, SPA_ALL) */

    double suntransit; /* local sun transit time, fractional hour (SPA_ZA_RTS, SPA_ALL) */
    double sunrise;    /* local sunrise time, fractional hour, +/-30 s (SPA_ZA_RTS, SPA_ALL) */
    double sunset;     /* local sunset time, fractional hour, +/-30 s (SPA_ZA_RTS, SPA_ALL) */
} spa_data;

/* Computes the parts of *spa that spa->function selects. Returns 0 on success, otherwise the
 * code of the first invalid input, in this order: year 1, month 2, day 3, hour 4, minute 5,
 * second 6, pressure 12, temperature 13, delta_ut1 17, 24:mm (5), 24:00:ss (6), delta_t 7,
 * timezone 8, longitude 9, latitude 10, atmos_refract 16, elevation 11, and with SPA_ZA_INC
 * or SPA_ALL slope 14, azm_rotation 15. A non-finite double input fails its own field's
 * check. On error nothing is written. When the sun neither rises nor sets that day, srha,
 * ssha, sta, suntransit, sunrise and sunset are set to -99999. */
int spa_calculate(spa_data *spa);

#ifdef __cplusplus
}
#endif

#endif /* QORV_LIBSPA_SPA_H */
