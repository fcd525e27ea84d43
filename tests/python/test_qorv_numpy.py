"""qorv with real numpy and pandas (Debian's, on CPython 3.11): arrays in, columns out, and the
documentation's numpy and pandas examples as written."""
import array
import glob
import os
import pickle
import re
import unittest

import numpy
import pandas

import qorv

SOURCE_DIR = os.path.dirname(os.path.dirname(os.environ["QORV_TEST_DATA_DIR"]))
# Sketches for engines that cannot be installed here: shown, not run.
NOT_INSTALLABLE = ("pyspark",)


def bits(column):
    return numpy.asarray(column).tobytes()


def documented_examples():
    """The ```py blocks of the README and docs/, which need numpy or pandas: (where, code)."""
    found = []
    for path in [os.path.join(SOURCE_DIR, "README.md")] + sorted(
            glob.glob(os.path.join(SOURCE_DIR, "docs", "*.md"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for match in re.finditer(r"^```py\n(.*?)^```", text, re.M | re.S):
            line = text[:match.start()].count("\n") + 1
            found.append((f"{os.path.relpath(path, SOURCE_DIR)}:{line}", match.group(1)))
    return found


class Inputs(unittest.TestCase):
    def setUp(self):
        self.times = numpy.arange(1.6e9, 1.6e9 + 86400 * 3, 600.0)
        self.latitudes = numpy.linspace(-60.0, 60.0, self.times.size)
        self.expected = qorv.sun_position(array.array("d", self.times),
                                          array.array("d", self.latitudes), 10.0, delta_t=69.0)

    def test_arrays_are_the_same_bits_as_array_array(self):
        cases = {
            "float64": (self.times, self.latitudes),
            "int64 times": (self.times.astype(numpy.int64), self.latitudes),
            "strided": (numpy.repeat(self.times, 2)[::2], numpy.repeat(self.latitudes, 3)[::3]),
            "reversed twice": (self.times[::-1][::-1], self.latitudes[::-1].copy()[::-1]),
            "a view of a 2-D array": (self.times.reshape(1, -1)[0], self.latitudes),
        }
        for label, (times, latitudes) in cases.items():
            with self.subTest(label):
                got = qorv.sun_position(times, latitudes, 10.0, delta_t=69.0)
                self.assertEqual(bits(got.zenith), bits(self.expected.zenith))
                self.assertEqual(bits(got.azimuth), bits(self.expected.azimuth))

    def test_reversed_arrays_give_reversed_columns(self):
        got = qorv.sun_position(self.times[::-1], self.latitudes[::-1], 10.0, delta_t=69.0)
        self.assertEqual(bits(got.zenith), numpy.asarray(self.expected.zenith)[::-1].tobytes())

    def test_every_integer_and_float_dtype_is_converted(self):
        """Whole degrees, exact in every dtype: the same bits as in float64, in either byte
        order, strided or not, and from a Series."""
        latitudes = numpy.array([1.0, 5.0, 20.0, 70.0])
        times = self.times[:4]
        want = bits(qorv.sun_position(times, latitudes, 10.0, delta_t=69.0).zenith)
        for dtype in ("f2", "f4", ">f4", ">f8", "g", "i1", "i2", "i4", ">i8", "u1", "u2", "u4",
                      "u8", ">u2"):
            column = latitudes.astype(dtype)
            for label, given in (("array", column), ("strided", numpy.repeat(column, 2)[::2]),
                                 ("Series", pandas.Series(column))):
                with self.subTest(dtype=dtype, given=label):
                    got = qorv.sun_position(times, given, 10.0, delta_t=69.0)
                    self.assertEqual(bits(got.zenith), want)
        got = qorv.sun_position(times.astype("f4"), 10.0, 10.0, delta_t=69.0)
        self.assertEqual(bits(got.zenith), bits(qorv.sun_position(
            times.astype("f4").astype("f8"), 10.0, 10.0, delta_t=69.0).zenith))

    def test_booleans_and_other_kinds_are_refused(self):
        cases = [
            ("bool array", numpy.array([True, False]), "latitude must be a number or a 1-D "
             "sequence or buffer of numbers, not bool (numpy.ndarray)"),
            ("bool scalar", numpy.bool_(True), "latitude must be a number or a 1-D sequence "
             "or buffer of numbers, not bool (numpy.bool_)"),
            ("bool Series", pandas.Series([True, False]), "latitude must be a number or a 1-D "
             "sequence or buffer of numbers, not bool (Series)"),
            ("timedelta64", numpy.array([1, 2], "m8[s]"), "latitude must be a number or a 1-D "
             "sequence or buffer of numbers, not timedelta64[s]"),
            ("datetime64", numpy.array([1, 2], "M8[s]"), "latitude must be a number or a 1-D "
             "sequence or buffer of numbers, not datetime64[s]"),
            ("complex", numpy.array([1j, 2j]), "latitude must be a number or a 1-D sequence or "
             "buffer of numbers, not complex128"),
        ]
        for label, column, message in cases:
            with self.subTest(label):
                with self.assertRaises(TypeError) as raised:
                    qorv.sun_position(self.times[:2], column, 10.0)
                self.assertTrue(str(raised.exception).startswith(message), raised.exception)
        with self.assertRaises(TypeError):
            qorv.sun_position(self.times.reshape(2, -1), 10.0, 10.0)

    def test_numpy_scalars_are_numbers(self):
        got = qorv.sun_position(self.times, numpy.float64(40.0), numpy.float32(10.0),
                                delta_t=numpy.int64(69))
        same = qorv.sun_position(self.times, 40.0, 10.0, delta_t=69.0)
        self.assertEqual(bits(got.zenith), bits(same.zenith))

    def test_pandas_series_of_numbers(self):
        """A Series offers no buffer: its numpy array is read in place, with no Python work
        per element."""
        got = qorv.sun_position(self.times, pandas.Series(self.latitudes), 10.0, delta_t=69.0)
        self.assertEqual(bits(got.zenith), bits(self.expected.zenith))


# 2024-03-31 00:30 UTC onward, every 20 minutes and a fraction of a second, across Berlin's
# change to summer time.
SECONDS = 1711845000 + 1200 * numpy.arange(8) + numpy.array([0, 0.5, 0.25, 0, 0, 0, 0, 0.125])
NANOSECONDS = (1711845000 + 1200 * numpy.arange(8)) * 10**9 + numpy.array(
    [0, 500000000, 250000000, 0, 0, 0, 0, 125000000])


class Times(unittest.TestCase):
    """numpy's datetime64 (read as UTC) and pandas' aware datetimes are the instants they hold,
    to the bit of the same instants given as float seconds."""

    def setUp(self):
        self.want = qorv.sun_position(SECONDS, 52.5, 13.4, delta_t=69.0)

    def check_same(self, times, want=None, label=""):
        got = qorv.sun_position(times, 52.5, 13.4, delta_t=69.0)
        want = self.want if want is None else want
        for name in ("zenith", "azimuth", "julian_day"):
            self.assertEqual(bits(getattr(got, name)), bits(getattr(want, name)), (label, name))

    def test_datetime64_of_every_unit(self):
        whole = SECONDS.astype("i8")  # the whole seconds, for the units of a second or longer
        cases = {
            "ns": NANOSECONDS.view("M8[ns]"),
            "us": (NANOSECONDS // 1000).view("M8[us]"),
            "ms": (NANOSECONDS // 10**6).astype("i8").view("M8[ms]"),
            "s": whole.view("M8[s]"),
            "10s": (whole // 10).view("M8[10s]"),
            "m": (whole // 60).view("M8[m]"),
            "h": (whole // 3600).view("M8[h]"),
            "D": (whole // 86400).view("M8[D]"),
            "W": numpy.array(["2024-03-28"], "M8[W]"),
            "M": numpy.array(["2024-03", "1969-12"], "M8[M]"),
            "Y": numpy.array(["2024", "1900"], "M8[Y]"),
        }
        for unit, times in cases.items():
            with self.subTest(unit):
                seconds = (times - numpy.datetime64(0, "s")) / numpy.timedelta64(1, "s")
                want = self.want if unit in ("ns", "us") else qorv.sun_position(
                    seconds, 52.5, 13.4, delta_t=69.0)
                if unit == "ms":
                    want = qorv.sun_position(SECONDS.round(3), 52.5, 13.4, delta_t=69.0)
                self.check_same(times, want, unit)
                self.check_same(times[::-1].copy()[::-1], want, unit + " strided")

    def test_units_finer_than_nanoseconds(self):
        """Their int64 reaches only a few months from 1970 (ps) or seconds (fs, as)."""
        for unit, per_second in (("ps", 10**12), ("fs", 10**15), ("as", 10**18)):
            with self.subTest(unit):
                ticks = numpy.array([-3 * per_second // 2, 1, 5 * per_second])
                got = qorv.sun_position(ticks.view(f"M8[{unit}]"), 10.0, 0.0, delta_t=69.0)
                want = qorv.sun_position([-1.5, 1 / per_second, 5.0], 10.0, 0.0, delta_t=69.0)
                self.assertEqual(bits(got.julian_day), bits(want.julian_day))

    def test_pandas_aware_datetimes(self):
        index = pandas.DatetimeIndex(NANOSECONDS, tz="UTC").tz_convert("Europe/Berlin")
        cases = {
            "DatetimeIndex": index,
            "Series": pandas.Series(index),
            "Series indexed by other times": pandas.Series(index, index=index[::-1]),
            "DatetimeArray": index.array,
            "list of Timestamps": list(index.round("s")),
        }
        for label, times in cases.items():
            with self.subTest(label):
                want = (qorv.sun_position(SECONDS.round(), 52.5, 13.4, delta_t=69.0)
                        if label == "list of Timestamps" else None)
                self.check_same(times, want, label)

    def test_one_instant_for_every_site(self):
        for label, when in (("datetime64", numpy.datetime64(1711845000, "s")),
                            ("Timestamp", pandas.Timestamp(1711845000, unit="s", tz="UTC"))):
            with self.subTest(label):
                got = qorv.sun_position(when, [10.0, 20.0], 13.4, delta_t=69.0)
                want = qorv.sun_position([1711845000.0] * 2, [10.0, 20.0], 13.4, delta_t=69.0)
                self.assertEqual(bits(got.zenith), bits(want.zenith))

    def test_refusals(self):
        naive = pandas.DatetimeIndex(NANOSECONDS)
        with_nat = pandas.DatetimeIndex(NANOSECONDS, tz="UTC").insert(1, pandas.NaT)
        cases = [
            ("NaT in datetime64", NANOSECONDS.view("M8[ns]").copy(), 3, ValueError,
             "times[3] is NaT"),
            ("NaT in a DatetimeIndex", with_nat, None, ValueError, "times[1] is NaT"),
            ("NaT among Timestamps", [with_nat[0], pandas.NaT], None, ValueError,
             "times[1] is NaT"),
            ("a naive DatetimeIndex", naive, None, ValueError,
             "times is a naive DatetimeIndex: localize it, e.g. .tz_localize('UTC')"),
            ("a naive Series", pandas.Series(naive), None, ValueError,
             "times is a naive Series: localize it"),
            ("a naive Timestamp", [naive[0]], None, ValueError, "times[0] is a naive datetime"),
            ("datetime64 without a unit", numpy.array(["NaT"], "M8"), None, TypeError,
             "times: datetimes of dtype '<M8', which has no unit qorv knows"),
            ("big-endian datetime64", NANOSECONDS.astype(">i8").view(">M8[ns]"), None,
             TypeError, "times: datetime64 in the other byte order ('>M8[ns]')"),
            ("booleans", numpy.array([True]), None, TypeError, "times must be"),
        ]
        for label, times, nat_at, error, message in cases:
            with self.subTest(label):
                if nat_at is not None:
                    times[nat_at] = numpy.datetime64("NaT")
                with self.assertRaises(error) as raised:
                    qorv.sun_position(times, 52.5, 13.4)
                self.assertTrue(str(raised.exception).startswith(message), raised.exception)

    def test_estimate_delta_t_reads_them_too(self):
        self.assertEqual(bits(qorv.estimate_delta_t(NANOSECONDS.view("M8[ns]"))),
                         bits(qorv.estimate_delta_t(SECONDS)))


class Dates(unittest.TestCase):
    """datetime64 of days and pandas' datetimes (their own clock's dates) are the dates."""

    def test_forms_of_dates(self):
        texts = ["2024-03-30", "2024-03-31", "2024-04-01"]
        berlin = pandas.date_range("2024-03-30 23:30", periods=3, freq="D", tz="Europe/Berlin")
        cases = {
            "datetime64[D]": numpy.array(texts, "M8[D]"),
            "naive DatetimeIndex": pandas.DatetimeIndex(texts),
            "aware DatetimeIndex, late in the day": berlin,
            "Series": pandas.Series(berlin),
        }
        for function in (qorv.sun_events, qorv.sun_rise_transit_set):
            want = function(texts, 52.5, 13.4, timezone="Europe/Berlin", delta_t=69.0)
            for label, dates in cases.items():
                with self.subTest(function.__name__ + ": " + label):
                    got = function(dates, 52.5, 13.4, timezone="Europe/Berlin", delta_t=69.0)
                    self.assertEqual(bits(got.sunrise), bits(want.sunrise))
                    self.assertEqual(bits(got.sunset), bits(want.sunset))

    def test_units_of_weeks_months_and_years_are_their_first_days(self):
        for unit in ("W", "M", "Y"):
            with self.subTest(unit):
                dates = numpy.array(["1969-02-14", "2024-03-28", "2031-12-31"], f"M8[{unit}]")
                got = qorv.sun_rise_transit_set(dates, 52.5, 13.4, delta_t=69.0)
                want = qorv.sun_rise_transit_set(dates.astype("M8[D]").astype(str).tolist(),
                                                 52.5, 13.4, delta_t=69.0)
                self.assertEqual(bits(got.transit_utc), bits(want.transit_utc))

    def test_refusals(self):
        cases = [
            ("instants", numpy.array(["2024-03-30T12:00"], "M8[s]"), TypeError,
             "dates are instants (dtype '<M8[s]'): give their calendar dates, e.g. "
             ".astype('datetime64[D]')"),
            ("NaT", numpy.array(["2024-03-30", "NaT"], "M8[D]"), ValueError, "dates[1] is NaT"),
            ("NaT in a DatetimeIndex", pandas.DatetimeIndex(["2024-03-30", None]), ValueError,
             "dates[1] is NaT"),
        ]
        for label, dates, error, message in cases:
            with self.subTest(label):
                with self.assertRaises(error) as raised:
                    qorv.sun_events(dates, 52.5, 13.4)
                self.assertTrue(str(raised.exception).startswith(message), raised.exception)


class Outputs(unittest.TestCase):
    def test_asarray_shares_the_columns_memory(self):
        got = qorv.sun_position(numpy.arange(1.6e9, 1.6e9 + 1000.0), 40.0, 10.0)
        for name in ("zenith", "azimuth", "julian_day"):
            with self.subTest(name):
                column = getattr(got, name)
                view = numpy.asarray(column)
                self.assertEqual((view.dtype, view.shape), (numpy.float64, (1000,)))
                view[7] = -1.5  # written through the array, read back from the column
                self.assertEqual(column[7], -1.5)


    def test_grid_columns_have_the_grids_shape(self):
        grid = qorv.sun_position_grid(numpy.arange(1.6e9, 1.6e9 + 7 * 3600, 3600.0),
                                      [10.0, 20.0, 30.0], 0.0)
        for name in ("zenith", "azimuth", "julian_day"):
            with self.subTest(name):
                column = getattr(grid, name)
                view = numpy.asarray(column)
                self.assertEqual(view.shape, (7, 3))
                self.assertTrue(view.flags.c_contiguous)
                view[5, 2] = -1.5
                self.assertEqual(column[5, 2], -1.5)


class ToPandas(unittest.TestCase):
    def test_positions_indexed_by_utc_times(self):
        times = numpy.array([1.6e9, 1.6e9 + 0.25, 1.7e9])
        got = qorv.sun_position(times, [10.0, 20.0, 30.0], 5.0, columns=("zenith", "azimuth"))
        frame = got.to_pandas()
        self.assertEqual(list(frame.columns), ["zenith", "azimuth"])
        self.assertEqual(frame.index.name, "time")
        self.assertEqual(str(frame.index.tz), "UTC")
        self.assertEqual(list(frame.index), [pandas.Timestamp(t, unit="s", tz="UTC")
                                             for t in times])
        self.assertEqual(frame["zenith"].to_numpy().tobytes(), bits(got.zenith))

    def test_one_time_for_many_sites_repeats_it(self):
        frame = qorv.sun_position([1.6e9], numpy.linspace(-50, 50, 7), 5.0).to_pandas()
        self.assertEqual(len(frame), 7)
        self.assertTrue((frame.index == pandas.Timestamp(1.6e9, unit="s", tz="UTC")).all())
        self.assertNotIn("incidence", frame.columns)

    def test_grid_indexed_by_time_and_site(self):
        times = numpy.arange(1.6e9, 1.6e9 + 5 * 3600, 3600.0)
        grid = qorv.sun_position_grid(times, [10.0, 20.0, 30.0], [0.0, 5.0, 9.0])
        frame = grid.to_pandas()
        self.assertEqual(frame.index.names, ["time", "site"])
        self.assertEqual(len(frame), 15)
        when = pandas.Timestamp(times[3], unit="s", tz="UTC")
        self.assertEqual(frame.loc[(when, 2), "azimuth"], grid.azimuth[3, 2])
        self.assertEqual(frame["zenith"].to_numpy().tobytes(), bits(grid.zenith))

    def test_days_indexed_by_date(self):
        got = qorv.sun_rise_transit_set(["2024-06-21", "2024-12-21"], [40.0, 89.0], 0.0)
        frame = got.to_pandas()
        self.assertEqual(frame.index.name, "date")
        self.assertIsNone(frame.index.tz)
        self.assertEqual(list(frame.index), [pandas.Timestamp("2024-06-21"),
                                             pandas.Timestamp("2024-12-21")])
        self.assertEqual(list(frame["polar"]), [0, -1])
        self.assertEqual(frame["polar"].dtype, numpy.int8)
        events = qorv.sun_events(["2024-06-21", "2024-06-22"], 40.0, 0.0,
                                 timezone="Europe/London").to_pandas()
        self.assertEqual(list(events.index), [pandas.Timestamp("2024-06-21"),
                                              pandas.Timestamp("2024-06-22")])
        self.assertEqual(list(events.columns), list(qorv.SunEvents._fields))

    def test_refused_where_pandas_cannot_follow(self):
        cases = [
            ("beyond pandas' Timestamps", qorv.sun_position([-1e10, 0.0], 10.0, 5.0),
             "to_pandas(): time 0 is beyond pandas' Timestamps"),
            ("rebuilt by _replace", qorv.sun_position([0.0], 10.0, 5.0)._replace(zenith=None),
             "to_pandas(): this SunPosition holds no times"),
        ]
        for label, result, message in cases:
            with self.subTest(label):
                with self.assertRaises(ValueError) as raised:
                    result.to_pandas()
                self.assertTrue(str(raised.exception).startswith(message), raised.exception)

    def test_a_pickled_result_keeps_its_index(self):
        got = qorv.sun_position([1.6e9, 1.7e9], 10.0, 5.0)
        again = pickle.loads(pickle.dumps(got))
        self.assertTrue(again.to_pandas().equals(got.to_pandas()))


class DocumentedExamples(unittest.TestCase):
    def test_every_numpy_and_pandas_example_runs(self):
        examples = documented_examples()
        self.assertTrue(examples, "no ```py block in the README or docs/")
        for where, code in examples:
            with self.subTest(where):
                if any(re.search(rf"^\s*(from|import) {name}\b", code, re.M)
                       for name in NOT_INSTALLABLE):
                    self.skipTest(f"{where} is a sketch for an engine not installable here")
                exec(compile(code, where, "exec"), {"__name__": "documented_example"})


if __name__ == "__main__":
    unittest.main()
