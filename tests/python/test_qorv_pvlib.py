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
            ("numthreads named as pvlib names it", dict(numthreads=0), ValueError,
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


class SunRiseSetTransitSpa(unittest.TestCase):
    def expected(self, times, latitude, longitude, delta_t=67.0):
        """Each timestamp's local date as a UT day, from qorv.sun_rise_transit_set."""
        dates = [stamp.date() for stamp in times]
        days = qorv.sun_rise_transit_set(dates, latitude, longitude, timezone=0.0,
                                         delta_t=delta_t)
        midnights = pandas.DatetimeIndex(dates).tz_localize("UTC")
        return {name: (midnights + pandas.to_timedelta(
            numpy.asarray(getattr(days, name)) * 3600, unit="s")).tz_convert(times.tz)
            for name in EVENT_COLUMNS}

    def test_frames_against_qorv(self):
        # Late evenings in Denver are the next UTC date: the local date is the one meant.
        denver = pandas.DatetimeIndex(["2024-03-09 06:00", "2024-03-09 23:30", "2024-03-10 12:00",
                                       "2024-03-10 18:00", "2024-11-03 22:00"],
                                      tz="America/Denver")
        cases = [
            ("Denver, over a change of offset", denver, GOLDEN, {}),
            ("UTC, delta_t estimated", pandas.date_range("2024-01-01", periods=5, freq="73D",
                                                         tz="UTC"), (52.52, 13.40),
             dict(delta_t=None)),
            ("a fixed offset east", pandas.date_range("2024-06-20 22:00", periods=4, freq="3h",
                                                      tz="+05:30"), (28.61, 77.21), {}),
            ("polar day and night", pandas.DatetimeIndex(["2024-06-21", "2024-12-21",
                                                          "2024-03-20"], tz="Europe/Oslo"),
             (78.22, 15.65), {}),
            ("a site per timestamp", denver, (numpy.linspace(30.0, 50.0, 5), GOLDEN[1]), {}),
        ]
        for label, times, (latitude, longitude), arguments in cases:
            with self.subTest(label):
                frame = pvlib.sun_rise_set_transit_spa(times, latitude, longitude, **arguments)
                self.assertEqual(list(frame.columns), EVENT_COLUMNS)
                self.assertIs(frame.index, times)
                for name in EVENT_COLUMNS:
                    self.assertEqual(frame[name].dtype, pandas.DatetimeTZDtype(tz=times.tz))
                expected = self.expected(times, latitude, longitude, **arguments)
                for name in EVENT_COLUMNS:
                    got = pandas.DatetimeIndex(frame[name])
                    numpy.testing.assert_array_equal(got.isna(), expected[name].isna())
                    self.assertLessEqual(numpy.abs(got.asi8 - expected[name].asi8)[
                        ~got.isna()].max(initial=0), 1000, name)  # ns
                    # Within the UT day of the local date.
                    fraction = (got.tz_convert("UTC") - pandas.DatetimeIndex(
                        [stamp.date() for stamp in times]).tz_localize("UTC")) \
                        / pandas.Timedelta(days=1)
                    present = fraction[~numpy.isnan(fraction)]
                    self.assertTrue(((present >= 0) & (present < 1)).all(), name)
        polar = pvlib.sun_rise_set_transit_spa(cases[3][1], 78.22, 15.65)
        self.assertEqual(polar.isna().to_numpy().tolist(),
                         [[True] * 3, [True] * 3, [False] * 3])

    def test_refusals(self):
        cases = [
            ("naive", pandas.DatetimeIndex(["2024-01-01"]), "times must be localized"),
            ("a NaT", pandas.DatetimeIndex(["2024-01-01", None], tz="UTC"), "times[1] is NaT"),
        ]
        for label, times, message in cases:
            with self.subTest(label):
                with self.assertRaises(ValueError) as raised:
                    pvlib.sun_rise_set_transit_spa(times, *GOLDEN)
                self.assertEqual(str(raised.exception), message)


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
