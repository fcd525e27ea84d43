"""qorv.pvlib against pvlib's documented behaviour: each function's frame (columns and their
order, index and tz, dtypes) and its values against qorv's own functions, the unit and name
conversions at the seam, and the refusals."""
import datetime
import doctest
import subprocess
import sys
import unittest

import numpy
import pandas

import qorv
from qorv import pvlib
from worked_example import OBSERVATORY, RESULT, WHEN_UTC_SECONDS

POSITION_COLUMNS = ["apparent_zenith", "zenith", "apparent_elevation", "elevation", "azimuth",
                    "equation_of_time"]
EVENT_COLUMNS = ["sunrise", "sunset", "transit"]
GOLDEN = (OBSERVATORY["latitude"], OBSERVATORY["longitude"])
# Every 37 minutes of two days, the sun's rise and set among them.
HOURS = pandas.date_range("2024-03-19 00:00", periods=2 * 39, freq="37min")


def qorv_frame(seconds, latitude, longitude, **qorv_arguments):
    """What spa_python should give, from qorv.sun_position at the same seconds."""
    sun = qorv.sun_position(seconds, latitude, longitude, **qorv_arguments)
    zenith, geometric = numpy.asarray(sun.zenith), numpy.asarray(sun.geometric_zenith)
    return {"apparent_zenith": zenith, "zenith": geometric, "apparent_elevation": 90 - zenith,
            "elevation": 90 - geometric, "azimuth": numpy.asarray(sun.azimuth),
            "equation_of_time": numpy.asarray(sun.equation_of_time)}


def whole_seconds(index):
    return (index.asi8 // 10**9).astype(numpy.float64)


class SpaPython(unittest.TestCase):
    def test_frames_against_qorv(self):
        denver = HOURS.tz_localize("America/Denver")
        fractions = pandas.DatetimeIndex(["2024-06-21 12:00:00.25", "2024-06-21 18:00:00.5"],
                                         tz="UTC")
        defaults = dict(elevation=0.0, pressure=1013.25, temperature=12.0, delta_t=67.0)
        latitudes = numpy.linspace(-60.0, 60.0, len(HOURS))
        cases = [
            # label, time, latitude, spa_python's arguments, the seconds and qorv's arguments
            ("naive is UTC", HOURS, GOLDEN[0], dict(), whole_seconds(HOURS), defaults),
            ("Denver, Golden's observatory in pvlib's units", denver, GOLDEN[0],
             dict(altitude=1830.14, pressure=82000.0, temperature=11.0, atmos_refract=0.3),
             whole_seconds(denver),
             dict(defaults, elevation=1830.14, pressure=820.0, temperature=11.0,
                  atmos_refract=0.3)),
            ("fractions of a second", fractions, GOLDEN[0], dict(),
             numpy.array([1718971200.25, 1718992800.5]), defaults),
            ("delta_t=None is qorv's estimate", HOURS, GOLDEN[0],
             dict(delta_t=None, numthreads=1), whole_seconds(HOURS),
             dict(defaults, delta_t=None)),
            ("a latitude per instant", HOURS, latitudes, dict(pressure=[90000.0]),
             whole_seconds(HOURS), dict(defaults, pressure=900.0)),
        ]
        for label, time, latitude, arguments, seconds, meant in cases:
            with self.subTest(label):
                frame = pvlib.spa_python(time, latitude, GOLDEN[1], **arguments)
                self.assertEqual(list(frame.columns), POSITION_COLUMNS)
                self.assertIs(frame.index, time)
                self.assertEqual(set(frame.dtypes), {numpy.dtype(numpy.float64)})
                expected = qorv_frame(seconds, latitude, GOLDEN[1], **meant)
                for name in POSITION_COLUMNS:
                    self.assertEqual(frame[name].to_numpy().tobytes(), expected[name].tobytes(),
                                     name)

    def test_worked_example_in_pvlib_units(self):
        """Pascals, and refracted against geometric zenith, checked against the published
        figures rather than against qorv."""
        time = pandas.DatetimeIndex([pandas.Timestamp(WHEN_UTC_SECONDS, unit="s")])
        frame = pvlib.spa_python(time.tz_localize("UTC").tz_convert("Etc/GMT+7"), *GOLDEN,
                                 altitude=OBSERVATORY["elevation"],
                                 pressure=OBSERVATORY["pressure"] * 100,
                                 temperature=OBSERVATORY["temperature"])
        row = frame.iloc[0]
        for name, value in (("apparent_zenith", RESULT[0]), ("azimuth", RESULT[1]),
                            ("zenith", 50.127954), ("elevation", 39.872046),
                            ("apparent_elevation", 39.888378),
                            ("equation_of_time", 14.641511)):
            self.assertAlmostEqual(row[name], value, places=6, msg=name)

    def test_time_read_as_an_index(self):
        aware = datetime.datetime(2024, 6, 21, 12, tzinfo=datetime.timezone.utc)
        cases = [
            ("a Series of datetimes", pandas.Series(HOURS[:3]), HOURS[:3]),
            ("a list of texts", ["2024-03-19 00:00", "2024-03-19 00:37"], HOURS[:2]),
            ("one aware datetime", aware, pandas.DatetimeIndex([aware])),
            ("one naive Timestamp", HOURS[5], HOURS[5:6]),
            ("one numpy datetime64", numpy.datetime64("2024-03-19T00:37"), HOURS[1:2]),
        ]
        for label, time, index in cases:
            with self.subTest(label):
                frame = pvlib.spa_python(time, *GOLDEN)
                pandas.testing.assert_index_equal(frame.index, index, check_names=False)
                self.assertTrue(frame.equals(pvlib.spa_python(index, *GOLDEN)))

    def test_refusals(self):
        cases = [
            ("a NaT", dict(time=pandas.DatetimeIndex(["2024-01-01", None])), ValueError,
             "time[1] is NaT"),
            ("pressure in millibars by mistake", dict(pressure=[101325.0, 1e6]), ValueError,
             "pressure[1]: 1000000.0 Pa is not in SPA's valid range, 0 to 500000 Pa"),
            ("a negative pressure", dict(pressure=-1.0), ValueError,
             "pressure: -1.0 Pa is not in SPA's valid range"),
            ("altitude named as pvlib names it", dict(altitude=-7e6), ValueError,
             "altitude[0]: Elevation Not in valid range"),
            ("numthreads named as pvlib names it", dict(numthreads=-1), ValueError,
             "numthreads must be None or a positive int"),
            ("latitude out of range", dict(latitude=95.0), ValueError,
             "latitude[0]: Latitude Not in valid range"),
            ("an array of another length", dict(longitude=[1.0, 2.0, 3.0]), ValueError,
             "longitude has 3 elements but there are 2 instants"),
        ]
        for label, arguments, error, message in cases:
            with self.subTest(label):
                call = dict(time=HOURS[:2], latitude=GOLDEN[0], longitude=GOLDEN[1])
                call.update(arguments)
                with self.assertRaises(error) as raised:
                    pvlib.spa_python(**call)
                self.assertTrue(str(raised.exception).startswith(message), raised.exception)


class GetSolarposition(unittest.TestCase):
    def test_methods_all_compute_with_qorv(self):
        expected = pvlib.spa_python(HOURS, *GOLDEN, altitude=0.0, pressure=101325.0)
        for method in ("nrel_numpy", "nrel_numba", "nrel_c", "NREL_C"):
            with self.subTest(method):
                self.assertTrue(pvlib.get_solarposition(HOURS, *GOLDEN, method=method)
                                .equals(expected))

    def test_altitude_and_pressure_from_each_other(self):
        # pvlib's barometric formulas at 1830.14 m and 82000 Pa, worked out by hand.
        cases = [
            ("neither", dict(), dict(altitude=0.0, pressure=101325.0), 0.0),
            ("both", dict(altitude=1830.14, pressure=82000.0),
             dict(altitude=1830.14, pressure=82000.0), 0.0),
            ("altitude alone", dict(altitude=1830.14),
             dict(altitude=1830.14, pressure=81186.4656173044), 1e-9),
            ("pressure alone", dict(pressure=82000.0),
             dict(altitude=1749.5530962855337, pressure=82000.0), 1e-11),
            ("altitudes per instant", dict(altitude=numpy.full(len(HOURS), 1830.14)),
             dict(altitude=1830.14, pressure=81186.4656173044), 1e-9),
        ]
        for label, given, meant, tolerance in cases:
            with self.subTest(label):
                got = pvlib.get_solarposition(HOURS, *GOLDEN, temperature=11.0, **given)
                expected = pvlib.spa_python(HOURS, *GOLDEN, temperature=11.0, **meant)
                difference = numpy.abs(got.to_numpy() - expected.to_numpy()).max()
                self.assertLessEqual(difference, tolerance)

    def test_keywords_reach_spa_python(self):
        got = pvlib.get_solarposition(HOURS, *GOLDEN, delta_t=None, atmos_refract=0.2,
                                      numthreads=2, how="numba")
        self.assertTrue(got.equals(pvlib.spa_python(HOURS, *GOLDEN, pressure=101325.0,
                                                    delta_t=None, atmos_refract=0.2)))

    def test_one_datetime_is_one_row(self):
        when = datetime.datetime(2024, 6, 21, 12, tzinfo=datetime.timezone(
            datetime.timedelta(hours=-7)))
        frame = pvlib.get_solarposition(when, *GOLDEN)
        self.assertEqual(list(frame.index), [pandas.Timestamp(when)])
        self.assertEqual(frame.index.tz.utcoffset(None), datetime.timedelta(hours=-7))

    def test_other_methods_refused(self):
        for method in ("pyephem", "ephemeris", "nrel", None):
            with self.subTest(method):
                with self.assertRaises(ValueError) as raised:
                    pvlib.get_solarposition(HOURS, *GOLDEN, method=method)
                self.assertEqual(str(raised.exception), "Invalid solar position method")


# pvlib's numpy SPA with delta_t=67.0: zone, latitude, longitude, the timestamp, and its
# sunrise, sunset and transit as local clock times in the zone (None: NaT), to the ms below.
PVLIB_EVENTS = [
    ("America/Denver", 39.742, -105.179, "2024-06-21 12:00",
     "2024-06-21 05:33:02.276", "2024-06-21 20:32:09.189", "2024-06-21 13:02:42.069"),
    ("America/Los_Angeles", 34.05, -118.25, "2024-12-21 23:30",
     "2024-12-21 06:54:55.360", "2024-12-21 16:47:29.329", "2024-12-21 11:51:27.215"),
    ("Asia/Tokyo", 35.68, 139.69, "2024-06-21 00:30",
     "2024-06-21 04:25:58.106", "2024-06-21 19:00:24.688", "2024-06-21 11:43:04.692"),
    ("Australia/Sydney", -33.87, 151.21, "2024-03-10 20:00",
     "2024-03-10 06:51:17.082", "2024-03-10 19:19:44.001", "2024-03-10 13:05:23.000"),
    ("Pacific/Auckland", -36.85, 174.76, "2024-09-29 01:00",
     "2024-09-29 06:58:24.299", "2024-09-29 19:23:12.568", "2024-09-29 13:11:15.295"),
    ("Asia/Kolkata", 22.57, 88.36, "2024-04-01 06:00",
     "2024-04-01 05:28:05.627", "2024-04-01 17:51:57.305", "2024-04-01 11:40:19.725"),
    ("Etc/GMT+5", 40.0, -80.0, "2000-01-01 19:00",
     "2000-01-01 07:41:50.956", "2000-01-01 17:05:03.978", "2000-01-01 12:23:23.498"),
    ("Etc/GMT-9", 35.0, 139.0, "2000-07-01 05:00",
     "2000-07-01 04:33:59.850", "2000-07-01 19:01:56.147", "2000-07-01 11:47:49.180"),
    # The events of the next local date: pvlib's own behaviour.
    ("Pacific/Kiritimati", 1.87, -157.4, "2024-03-10 20:00",
     "2024-03-11 06:36:48.732", "2024-03-11 18:42:37.507", "2024-03-11 12:39:36.070"),
    ("Arctic/Longyearbyen", 78.22, 15.65, "2024-06-21 12:00", None, None,
     "2024-06-21 12:59:18.761"),
    ("Arctic/Longyearbyen", 78.22, 15.65, "2024-12-21 12:00", None, None,
     "2024-12-21 11:55:40.127"),
    ("Antarctica/McMurdo", -77.85, 166.67, "2024-06-21 12:00", None, None,
     "2024-06-21 12:55:08.520"),
    ("UTC", 0.0, 0.0, "2024-03-20 12:00",
     "2024-03-20 06:04:02.931", "2024-03-20 18:10:33.913", "2024-03-20 12:07:18.427"),
]


class SunRiseSetTransitSpa(unittest.TestCase):
    def test_pvlib_values(self):
        for zone, latitude, longitude, stamp, *events in PVLIB_EVENTS:
            with self.subTest(zone=zone, timestamp=stamp):
                times = pandas.DatetimeIndex([stamp]).tz_localize(zone)
                frame = pvlib.sun_rise_set_transit_spa(times, latitude, longitude, delta_t=67.0)
                self.assertEqual(list(frame.columns), EVENT_COLUMNS)
                self.assertIs(frame.index, times)
                for name, event in zip(EVENT_COLUMNS, events):
                    got = frame[name].iloc[0]
                    self.assertEqual(frame[name].dtype, pandas.DatetimeTZDtype(tz=times.tz))
                    if event is None:
                        self.assertIs(got, pandas.NaT, name)
                    else:
                        error = got - pandas.Timestamp(event).tz_localize(zone)
                        self.assertLess(abs(error), pandas.Timedelta(milliseconds=1),
                                        (name, got))

    def test_day_correction_row_by_row(self):
        """A year of timestamps, where some rows' sunrise or sunset moves a day and others'
        does not: each row's events are those of its local date (the next one at
        Kiritimati): SPA's, within 5 minutes of sun_events' (A.2 takes an event of the day
        before or after from the ephemeris of the UT day), where a wrong day is 24 hours off."""
        cases = [
            # zone, latitude, longitude, the local dates' shift to the events', hour of day
            ("America/Denver", 39.742, -105.179, 0, 12),
            ("America/Los_Angeles", 34.05, -118.25, 0, 23),
            ("Asia/Tokyo", 35.68, 139.69, 0, 0),
            ("Australia/Sydney", -33.87, 151.21, 0, 20),
            ("Pacific/Auckland", -36.85, 174.76, 0, 1),
            ("Pacific/Kiritimati", 1.87, -157.4, 1, 20),
        ]
        for zone, latitude, longitude, shift, hour in cases:
            with self.subTest(zone):
                times = pandas.date_range(f"2024-01-01 {hour:02d}:00", periods=366, freq="D",
                                          tz=zone)
                frame = pvlib.sun_rise_set_transit_spa(times, latitude, longitude)
                dates = [stamp.date() + datetime.timedelta(days=shift) for stamp in times]
                local = qorv.sun_events(dates, latitude, longitude, timezone=zone,
                                        delta_t=67.0).to_pandas()
                for name, theirs in (("sunrise", "sunrise"), ("sunset", "sunset"),
                                     ("transit", "solar_noon")):
                    error = frame[name].to_numpy() - local[theirs].to_numpy()
                    self.assertLess(numpy.abs(error).max(), numpy.timedelta64(300, "s"), name)
                # Per-row sites take the other way through: the same bits.
                each = pvlib.sun_rise_set_transit_spa(times, numpy.full(366, latitude),
                                                      longitude)
                self.assertTrue(each.equals(frame))

    def test_delta_t_estimated_for_each_local_date(self):
        times = pandas.DatetimeIndex(["1950-03-01 23:00", "2024-07-01 01:00"],
                                     tz="America/Denver")
        midnights = pandas.DatetimeIndex([stamp.date() for stamp in times], tz="UTC")
        estimated = numpy.asarray(qorv.estimate_delta_t(midnights))
        self.assertTrue(pvlib.sun_rise_set_transit_spa(times, *GOLDEN, delta_t=None).equals(
            pvlib.sun_rise_set_transit_spa(times, *GOLDEN, delta_t=estimated)))

    def test_refusals(self):
        cases = [
            ("naive", pandas.DatetimeIndex(["2024-01-01"]), {}, "times must be localized"),
            ("a NaT", pandas.DatetimeIndex(["2024-01-01", None], tz="UTC"), {},
             "times[1] is NaT"),
            ("an unknown how", pandas.DatetimeIndex(["2024-01-01"], tz="UTC"),
             dict(how="c"), "how must be 'numpy' or 'numba', not 'c'"),
        ]
        for label, times, arguments, message in cases:
            with self.subTest(label):
                with self.assertRaises(ValueError) as raised:
                    pvlib.sun_rise_set_transit_spa(times, *GOLDEN, **arguments)
                self.assertEqual(str(raised.exception), message)


class NrelEarthsunDistance(unittest.TestCase):
    def test_series_of_the_radius_vector(self):
        times = HOURS.tz_localize("Asia/Tokyo")
        cases = [
            ("aware", times, 67.0, times.asi8 / 1e9, 67.0),
            ("naive is UTC, delta_t estimated", HOURS, None, whole_seconds(HOURS), None),
        ]
        for label, time, delta_t, seconds, meant in cases:
            with self.subTest(label):
                distance = pvlib.nrel_earthsun_distance(time, delta_t=delta_t, numthreads=0)
                self.assertIs(distance.index, time)
                self.assertIsNone(distance.name)
                self.assertEqual(distance.dtype, numpy.float64)
                expected = qorv.sun_position(seconds, 0.0, 0.0, delta_t=meant,
                                             columns=("earth_sun_distance",))
                self.assertEqual(distance.to_numpy().tobytes(),
                                 numpy.asarray(expected.earth_sun_distance).tobytes())

    def test_worked_example(self):
        distance = pvlib.nrel_earthsun_distance(pandas.Timestamp(WHEN_UTC_SECONDS, unit="s"))
        self.assertAlmostEqual(distance.iloc[0], 0.9965422974, places=10)


class PvlibRefusals(unittest.TestCase):
    """What pvlib refuses, refused in its kind and naming the argument, by every function;
    what numpy would turn into numbers (a bool, a text) included."""

    def test_refused_by_every_function(self):
        times = pandas.DatetimeIndex(["2024-06-21 12:00", "2024-06-21 13:00"], tz="UTC")
        calls = [
            ("get_solarposition", lambda **a: pvlib.get_solarposition(
                times, a.pop("latitude", 39.7), -105.2, **a)),
            ("spa_python", lambda **a: pvlib.spa_python(
                times, a.pop("latitude", 39.7), -105.2, **a)),
            ("sun_rise_set_transit_spa", lambda **a: pvlib.sun_rise_set_transit_spa(
                times, a.pop("latitude", 39.7), -105.2, **a)),
        ]
        cases = [
            ("a bool", dict(latitude=True), TypeError,
             "latitude must be a number or a 1-D array of numbers, not bool"),
            ("a text", dict(latitude="39.7"), TypeError,
             "latitude must be a number or a 1-D array of numbers, not str"),
            ("texts", dict(latitude=["39.7", "39.8"]), TypeError,
             "latitude must be a number or a 1-D array of numbers, not list of <U4"),
            ("None", dict(latitude=None), TypeError,
             "latitude must be a real number, not NoneType"),
            ("a None among numbers", dict(latitude=[39.7, None]), TypeError,
             "latitude[1] must be a real number, not NoneType"),
            ("two dimensions", dict(latitude=numpy.full((2, 1), 39.7)), ValueError,
             "latitude must be a number or a 1-D array, not an array of shape (2, 1)"),
            ("an unknown how", dict(how="fortran"), ValueError,
             "how must be 'numpy' or 'numba', not 'fortran'"),
            ("delta_t as a text", dict(delta_t="67"), TypeError, "delta_t must be a number"),
        ]
        for function, call in calls:
            for label, arguments, error, message in cases:
                with self.subTest(function=function, case=label):
                    with self.assertRaises(error) as raised:
                        call(**arguments)
                    self.assertTrue(str(raised.exception).startswith(message),
                                    raised.exception)
        for label, arguments, error, message in cases[-2:]:
            with self.subTest(function="nrel_earthsun_distance", case=label):
                with self.assertRaises(error) as raised:
                    pvlib.nrel_earthsun_distance(times, **arguments)
                self.assertTrue(str(raised.exception).startswith(message), raised.exception)

    def test_refused_before_pvlib_formulas_convert(self):
        """get_solarposition's barometric formulas would read a text as a number."""
        for given in (dict(altitude="1830"), dict(pressure="82000"), dict(temperature=None),
                      dict(altitude=True)):
            with self.subTest(**given):
                with self.assertRaises(TypeError) as raised:
                    pvlib.get_solarposition(HOURS, *GOLDEN, **given)
                self.assertTrue(str(raised.exception).startswith(next(iter(given))),
                                raised.exception)

    def test_numthreads_zero_is_ignored(self):
        for function in (pvlib.spa_python, pvlib.sun_rise_set_transit_spa):
            with self.subTest(function.__name__):
                times = HOURS.tz_localize("UTC")
                self.assertTrue(function(times, *GOLDEN, numthreads=0).equals(
                    function(times, *GOLDEN, numthreads=1)))


class Module(unittest.TestCase):
    def test_examples_run(self):
        outcome = doctest.testmod(pvlib, optionflags=doctest.NORMALIZE_WHITESPACE)
        self.assertEqual(outcome.failed, 0)
        self.assertGreaterEqual(outcome.attempted, 10)

    def test_without_pandas_or_numpy_the_import_names_what_is_missing(self):
        for missing in ("pandas", "numpy"):
            with self.subTest(missing):
                child = subprocess.run(
                    [sys.executable, "-c", f"import sys; sys.modules[{missing!r}] = None\n"
                     "try:\n    import qorv.pvlib\nexcept ImportError as error:\n"
                     "    print(error)\n"], capture_output=True, text=True, timeout=60)
                self.assertEqual(child.returncode, 0, child.stderr)
                self.assertIn(f"qorv.pvlib needs numpy and pandas, and {missing} is not "
                              "installed", child.stdout)


if __name__ == "__main__":
    unittest.main()
