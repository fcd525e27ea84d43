"""The SPA report's worked example, shared by the tests, the fuzz seeds and the benchmarks:
Golden, Colorado, 2003-10-17 12:30:30 local standard time, and the zenith, azimuth (degrees)
and Julian day it gives."""

# Every observatory field, in the order of Algorithm.OBS_FIELDS.
OBSERVATORY = dict(longitude=-105.1786, latitude=39.742476, elevation=1830.14, timezone=-7.0,
                   delta_ut1=0.0, delta_t=67.0, pressure=820.0, temperature=11.0,
                   atmos_refract=0.5667)
WHEN = [2003, 10, 17, 12, 30, 30]
WHEN_TEXT = "%04d-%02d-%02d %02d:%02d:%02d" % tuple(WHEN)
RESULT = [50.111622, 194.340241, 2452930.312847]
# The same instant in seconds since 1970-01-01 UTC (19:30:30 UTC), for the qorv functions.
WHEN_UTC_SECONDS = 1066419030
