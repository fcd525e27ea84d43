"""Prints where the sun stands for an observer: topocentric zenith, azimuth and Julian day.

The defaults are the SPA report's worked example (Golden, Colorado, 2003-10-17 12:30:30
local standard time). Every observatory field can be given on the command line.
"""
import argparse
import sys

try:
    import _qorv
except ImportError:
    if sys.implementation.name == "cpython" and sys.version_info[:2] == (3, 10):
        raise
    sys.exit(f"error: this build of _qorv is for CPython 3.10; this is "
             f"{sys.implementation.name} {sys.version.split()[0]} ({sys.executable}). "
             "Run the example with scripts/run-example.sh.")

WORKED_EXAMPLE = {
    "longitude": -105.1786, "latitude": 39.742476, "elevation": 1830.14, "timezone": -7.0,
    "delta_ut1": 0.0, "delta_t": 67.0, "pressure": 820.0, "temperature": 11.0,
    "atmos_refract": 0.5667,
}
UNITS = {
    "longitude": "degrees, east positive", "latitude": "degrees, north positive",
    "elevation": "meters", "timezone": "hours east of UTC", "delta_ut1": "seconds, UT1-UTC",
    "delta_t": "seconds, TT-UT1", "pressure": "millibars", "temperature": "degrees Celsius",
    "atmos_refract": "degrees, refraction at sunrise and sunset",
}


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--when", default="2003-10-17 12:30:30",
                        help='local standard time at --timezone, "YYYY-MM-DD HH:MM:SS" '
                             '(default: %(default)s). Fields may have fewer digits; a fraction '
                             'of a second is dropped, not rounded; trailing text, a UTC offset '
                             'such as +09:00 or Z included, is ignored, so no offset is applied. '
                             'The output shows the date-time as stored.')
    for field in _qorv.Algorithm.OBS_FIELDS:
        parser.add_argument("--" + field.replace("_", "-"), dest=field, type=float,
                            default=WORKED_EXAMPLE[field],
                            help=f"{UNITS[field]} (default: %(default)s)")
    return parser.parse_args(argv)


def stored_datetime(fields):
    """The stored six fields as "YYYY-MM-DD HH:MM:SS"; a negative year is stored as
    year + 2**32."""
    year, month, day, hour, minute, second = fields
    if year >= 2**31:
        year -= 2**32
    sign = "-" if year < 0 else ""
    return f"{sign}{abs(year):04d}-{month:02d}-{day:02d} {hour:02d}:{minute:02d}:{second:02d}"


def main(argv=None):
    args = parse_arguments(argv)
    calculator = _qorv.SPACalculator()
    try:
        calculator.set_observatory(**{field: getattr(args, field)
                                      for field in _qorv.Algorithm.OBS_FIELDS})
        calculator.set_local_datetime(args.when)
        zenith, azimuth, julian_day = calculator.calc_sun_position()
    except ValueError as error:
        print(f"error: {error}", file=sys.stderr)
        return 2
    print(f"_qorv {_qorv.__version__}, {calculator.name} at "
          f"{stored_datetime(calculator.get_local_datetime())} local time")
    print(f"zenith:     {zenith:.6f} degrees")
    print(f"azimuth:    {azimuth:.6f} degrees (eastward from north)")
    print(f"Julian day: {julian_day:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
