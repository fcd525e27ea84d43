"""qorv with real numpy, pandas and xarray (Debian's, on CPython 3.11): arrays in, arrays out,
frames and datasets, and the documentation's numpy and pandas examples as written."""
import array
import datetime
import decimal
import fractions
import gc
import glob
import os
import pickle
import re
import subprocess
import sys
import textwrap
import unittest
import unittest.mock
import zoneinfo

import dateutil.tz
import numpy
import pandas
import pytz
import xarray

import qorv

SOURCE_DIR = os.path.dirname(os.path.dirname(os.environ["QORV_TEST_DATA_DIR"]))
# Sketches for engines that cannot be installed here: shown, not run.
NOT_INSTALLABLE = ("pyspark", "pvlib")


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

    def test_integers_of_every_width_keep_their_sign(self):
        """At the extremes of each integer type, in either byte order, as an array, a Series
        and array.array: the values float64 gives (a negative int32 was read as unsigned)."""
        codes = {"i1": "b", "i2": "h", "i4": "i", "i8": "q", "u1": "B", "u2": "H", "u4": "I",
                 "u8": "Q"}
        for code, array_code in codes.items():
            info = numpy.iinfo(code)
            values = sorted({int(info.min), int(info.min) + 1, min(0, -1 * int(info.min)), 0,
                             1, int(info.max) - 1, int(info.max)})
            want = bits(qorv.estimate_delta_t(numpy.array(values, numpy.float64)))
            cases = [(order + code, numpy.array(values, order + code)) for order in "<>"]
            cases += [("Series", pandas.Series(values, dtype=code)),
                      ("array.array", array.array(array_code, values))]
            for label, given in cases:
                with self.subTest(code, given=label):
                    self.assertEqual(bits(qorv.estimate_delta_t(given)), want)
        for name in ("elevation", "longitude"):
            with self.subTest(f"a negative int32 {name}"):
                site = {"latitude": 31.5, "longitude": 35.5}
                given = qorv.sun_position([1.7e9], **{**site, name: numpy.array([-105], "i4")})
                want = qorv.sun_position([1.7e9], **{**site, name: numpy.array([-105.0])})
                self.assertEqual(bits(given.zenith), bits(want.zenith))

    def test_float16_subnormals_are_their_values(self):
        """Times of float16, the row index to_pandas() gives in nanoseconds: the smallest and
        largest subnormals, the smallest normal and the largest number, in either order."""
        values = numpy.array([2.0**-24, -(2.0**-24), 1023 * 2.0**-24, 2.0**-14, 65504.0])
        want = qorv.sun_position(values, 10.0, 0.0).to_pandas().index
        for order in "<>":
            with self.subTest(order):
                got = qorv.sun_position(values.astype(order + "f2"), 10.0, 0.0)
                self.assertEqual(got.to_pandas().index.asi8.tolist(), want.asi8.tolist())

    def test_objects_are_read_one_by_one(self):
        """Object arrays and pandas' nullable numbers are their elements; a missing one is an
        error that names its index."""
        latitudes = [10.0, 20.0, 30.0]
        want = bits(qorv.sun_position([1.7e9], latitudes, 0.0, delta_t=69.0).zenith)
        cases = [
            ("object array of floats", numpy.array(latitudes, dtype=object)),
            ("object array of Decimals", numpy.array(
                [decimal.Decimal(x) for x in latitudes], dtype=object)),
        ] + [(dtype, pandas.Series([10, 20, 30], dtype=dtype))
             for dtype in ("Int64", "Float64", "UInt16", "Int32")]
        for label, given in cases:
            with self.subTest(label):
                got = qorv.sun_position([1.7e9], given, 0.0, delta_t=69.0)
                self.assertEqual(bits(got.zenith), want)
        for dtype in ("Int64", "Float64", "UInt16", "Int32"):
            with self.subTest(f"{dtype} with <NA>"):
                with self.assertRaises(ValueError) as raised:
                    qorv.sun_position([1.7e9], pandas.Series([10, None, None], dtype=dtype), 0.0)
                self.assertEqual(str(raised.exception), "latitude[1] is <NA>")
        with self.subTest("aware Timestamps from Series.to_numpy()"):
            index = pandas.DatetimeIndex(NANOSECONDS, tz="UTC").tz_convert("Europe/Berlin")
            got = qorv.sun_position(pandas.Series(index).to_numpy(), 52.5, 13.4, delta_t=69.0)
            want = qorv.sun_position(NANOSECONDS / 1e9, 52.5, 13.4, delta_t=69.0)
            self.assertEqual(bits(got.julian_day), bits(want.julian_day))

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


class ListView(numpy.ndarray):
    def view(self, *args, **kwargs):
        return [1, 2]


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
            "1000000000ns": whole.view("M8[1000000000ns]"),
            "2147483647s": numpy.array([-1, 0, 1], "M8[2147483647s]"),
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
                if unit == "2147483647s":  # 68 years a tick: 1902, 1970 and 2038
                    seconds = numpy.array([-2147483647.0, 0.0, 2147483647.0])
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
            ("an ndarray whose view() is a list", NANOSECONDS.view("M8[ns]").view(ListView),
             None, TypeError, "times: the int64 view of its datetimes is a list, not a buffer"),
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
            "Timestamps, aware, late in the day": list(berlin),
        }
        for function in (qorv.sun_events, qorv.sun_rise_transit_set):
            want = function(texts, 52.5, 13.4, timezone="Europe/Berlin", delta_t=69.0)
            for label, dates in cases.items():
                with self.subTest(function.__name__ + ": " + label):
                    got = function(dates, 52.5, 13.4, timezone="Europe/Berlin", delta_t=69.0)
                    self.assertEqual(bits(got.sunrise), bits(want.sunrise))
                    self.assertEqual(bits(got.sunset), bits(want.sunset))

    def test_a_timestamp_is_its_local_date(self):
        want = qorv.sun_events(["2024-06-21"], 39.74, -105.18, timezone="America/Denver")
        for label, stamp in [("naive", pandas.Timestamp("2024-06-21 23:30")),
                             ("aware, another UTC date", pandas.Timestamp(
                                 "2024-06-21 23:30", tz="America/Denver"))]:
            with self.subTest(label):
                got = qorv.sun_events(stamp, 39.74, -105.18, timezone="America/Denver")
                self.assertEqual(bits(got.sunrise), bits(want.sunrise))
                self.assertEqual(list(got.to_pandas().index), [pandas.Timestamp("2024-06-21")])

    def test_dates_of_their_own_clock_and_before_1970(self):
        """An aware datetime's date is its zone's (not UTC's, a day apart here), and a count
        of days before 1970 is floored: 23:00 on 1969-12-31 is that date, not 1970-01-01."""
        early = pandas.DatetimeIndex(["2024-03-31 00:30", "2024-06-21 00:10"],
                                     tz="Europe/Berlin")
        late = pandas.DatetimeIndex(["2024-03-30 20:00", "2024-06-20 23:50"],
                                    tz="America/Denver")
        before = pandas.DatetimeIndex(["1969-12-31 23:00", "1969-12-31 00:00",
                                       "1900-03-01 12:00"])
        cases = [
            ("Berlin, just after midnight", early, ["2024-03-31", "2024-06-21"]),
            ("a Series of them", pandas.Series(early), ["2024-03-31", "2024-06-21"]),
            ("Denver, late in the evening", late, ["2024-03-30", "2024-06-20"]),
            ("naive, before 1970", before, ["1969-12-31", "1969-12-31", "1900-03-01"]),
            ("aware, before 1970", before.tz_localize("Asia/Tokyo"),
             ["1969-12-31", "1969-12-31", "1900-03-01"]),
            ("weeks before 1970", numpy.array(["1969-12-25", "1901-01-03"], "M8[W]"),
             ["1969-12-25", "1901-01-03"]),
        ]
        for label, dates, texts in cases:
            with self.subTest(label):
                got = qorv.sun_rise_transit_set(dates, 52.5, 13.4, delta_t=69.0)
                want = qorv.sun_rise_transit_set(texts, 52.5, 13.4, delta_t=69.0)
                self.assertEqual(bits(got.transit_utc), bits(want.transit_utc))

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
    def test_columns_are_writable_arrays_over_the_columns_memory(self):
        times = numpy.arange(1.6e9, 1.6e9 + 7 * 3600, 3600.0)
        cases = [
            ("points", qorv.sun_position(times, 40.0, 10.0), "zenith", numpy.float64, (7,)),
            ("grid", qorv.sun_position_grid(times, [10.0, 20.0, 30.0], 0.0), "azimuth",
             numpy.float64, (7, 3)),
            ("polar", qorv.sun_events(["2024-06-21"] * 2, [40.0, 85.0], 0.0), "polar",
             numpy.int8, (2,)),
            ("rise, transit, set", qorv.sun_rise_transit_set(["2024-06-21"], 40.0, 0.0),
             "transit", numpy.float64, (1,))]
        for label, got, name, dtype, shape in cases:
            with self.subTest(label):
                column = getattr(got, name)
                self.assertIsInstance(column, numpy.ndarray)
                self.assertEqual((column.dtype, column.shape), (dtype, shape))
                self.assertTrue(column.flags.writeable and column.flags.c_contiguous)
                # No copy: the array is a view of the qorv.Column that holds the memory, its
                # base itself (no memoryview between, whose release() would free it).
                owner = column.base
                self.assertIsInstance(owner, qorv.Column)
                column[(0,) * len(shape)] = -1
                self.assertEqual(owner.tolist()[0] if len(shape) == 1 else owner[0, 0], -1)
        self.assertIsInstance(qorv.estimate_delta_t(times), numpy.ndarray)

    def test_an_array_keeps_its_memory_after_the_result(self):
        zenith = qorv.sun_position(numpy.arange(1.6e9, 1.6e9 + 1e5, 10.0), 40.0, 10.0).zenith
        expected = zenith.copy()
        gc.collect()
        qorv.sun_position(numpy.arange(1.6e9, 1.6e9 + 1e5, 10.0), -40.0, 10.0)  # reuses memory
        self.assertEqual(zenith.tobytes(), expected.tobytes())

    def test_no_release_of_an_intermediate_object_frees_an_array(self):
        """The array's base is the Column, which has no release(); a memoryview of it taken
        and released by the program leaves the array as it was, though the column memory is
        reused. Over 128 MiB the memory would go back to the system: a child interpreter."""
        program = textwrap.dedent("""
            import gc, numpy, qorv
            for points in (20_000, 17_000_000):  # one instant at many sites: quick
                latitudes = numpy.linspace(-80.0, 80.0, points)
                z = qorv.sun_position([1.7e9], latitudes, -105.2, columns=("zenith",)).zenith
                want = z.copy()
                try:
                    z.base.release()
                except AttributeError:
                    pass
                memoryview(z.base).release()
                gc.collect()
                qorv.sun_position([1.6e9], latitudes, 100.0, columns=("zenith",))
                print(points, type(z.base).__name__, bool((z == want).all()))
        """)
        done = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                              env=os.environ, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.split("\n"),
                         ["20000 Column True", "17000000 Column True", ""])

    def test_numpy_and_pandas_work_with_the_columns(self):
        times = pandas.date_range("2024-06-21", periods=24, freq="1h", tz="UTC")
        sun = qorv.sun_position((times - pandas.Timestamp(0, tz="UTC")) / pandas.Timedelta("1s"),
                                40.0, 10.0)
        frame = pandas.DataFrame(index=times)
        frame["zenith"] = sun.zenith
        self.assertEqual(frame["zenith"].dtype, numpy.float64)
        self.assertEqual(pandas.Series(sun.zenith).dtype, numpy.float64)
        elevation = 90 - sun.zenith
        self.assertEqual(elevation[12], 90 - sun.zenith[12])
        self.assertEqual(int((sun.zenith > 90).sum()), int(sum(z > 90 for z in sun.zenith)))
        grid = qorv.sun_position_grid(numpy.arange(1.6e9, 1.6e9 + 5 * 3600, 3600.0),
                                      [10.0, 20.0], 0.0)
        self.assertEqual(grid.zenith[:, 1].tolist(), [row[1] for row in grid.zenith.tolist()])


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

    def test_every_thread_writes_the_times_it_read(self):
        """The index of a call on two threads, from lists, holds every row's time or date."""
        times = [1.6e9 + 60.0 * i for i in range(5000)]
        frame = qorv.sun_position(times, 40.0, 5.0, threads=2).to_pandas()
        self.assertEqual(list(frame.index.asi8), [int(t) * 10**9 for t in times])
        grid = qorv.sun_position_grid(times[:40], [0.0] * 1000, 5.0, threads=2).to_pandas()
        self.assertEqual(list(grid.index.levels[0].asi8), [int(t) * 10**9 for t in times[:40]])
        dates = [datetime.date(2000, 1, 1) + datetime.timedelta(days=i) for i in range(5000)]
        days = qorv.sun_rise_transit_set(dates, 40.0, 5.0, threads=2).to_pandas()
        self.assertEqual(list(days.index.date), dates)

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

    def test_no_columns_keep_their_rows(self):
        t0, t1 = 1.6e9, 1.7e9
        grid = qorv.sun_position_grid([t0, t1], [1.0, 2.0, 3.0], 0.0, columns=()).to_pandas()
        self.assertEqual(grid.shape, (6, 0))
        self.assertEqual(grid.index.names, ["time", "site"])
        self.assertEqual(list(grid.index), [(pandas.Timestamp(t, unit="s", tz="UTC"), s)
                                            for t in (t0, t1) for s in range(3)])
        sites = qorv.sun_position([t0], [1.0, 2.0], 2.0, columns=()).to_pandas()
        self.assertEqual(sites.shape, (2, 0))
        self.assertTrue((sites.index == pandas.Timestamp(t0, unit="s", tz="UTC")).all())

    def test_empty_shapes_after_other_values(self):
        """Every element of every result is written: the row times of a grid of no sites are
        the instants given, not what the column memory held from the call before."""
        times = numpy.arange(1e9, 1e9 + 60.0 * 20_000, 60.0)
        index = pandas.DatetimeIndex((times * 1e9).astype("i8"), name="time")  # xarray's: UTC
        for label, call, rows in [
                ("instants x no sites", lambda: qorv.sun_position_grid(times, [], []), 20_000),
                ("no instants x sites", lambda: qorv.sun_position_grid([], [1.0, 2.0], 0.0), 0),
                ("no points", lambda: qorv.sun_position([], 1.0, 0.0), 0)]:
            with self.subTest(label):
                qorv.sun_position(times + 1e8, 40.0, 0.0)  # leaves its columns to the cache
                got = call()
                self.assertEqual(got.zenith.size, 0)
                frame = got.to_pandas()
                self.assertEqual(frame.shape[0], 0)
                if rows:
                    self.assertTrue(got.to_xarray().indexes["time"].equals(index))

    def test_the_first_and_last_that_pandas_holds(self):
        """To the nanosecond: pandas' Timestamps run from -(2**63 - 1) ns to 2**63 - 1 ns."""
        days = qorv.sun_events(["1677-09-22", "2262-04-11"], 10.0, 5.0).to_pandas()
        self.assertEqual(list(days.index), [pandas.Timestamp("1677-09-22"),
                                            pandas.Timestamp("2262-04-11")])
        times = qorv.sun_position([-9223372036.75, 9223372036.75], 10.0, 5.0)
        self.assertEqual([stamp.value for stamp in times.to_pandas().index],
                         [-9223372036750000000, 9223372036750000000])
        ends = numpy.array([-(2**63 - 1), 2**63 - 1]).view("M8[ns]")
        for unit in ("ns", "ps"):
            with self.subTest(unit):
                got = qorv.sun_position(ends.astype(f"M8[{unit}]") if unit == "ns" else
                                        ends.astype("M8[ns]"), 10.0, 5.0)
                self.assertEqual([stamp.value for stamp in got.to_pandas().index],
                                 [-(2**63 - 1), 2**63 - 1])

    def test_refused_where_pandas_cannot_follow(self):
        cases = [
            ("beyond pandas' Timestamps", qorv.sun_position([-1e10, 0.0], 10.0, 5.0),
             "to_pandas(): time 0 is beyond pandas' Timestamps"),
            ("the second after the last", qorv.sun_position([0.0, 9223372037.0], 10.0, 5.0),
             "to_pandas(): time 1 is beyond pandas' Timestamps"),
            ("the second before the first", qorv.sun_position([-9223372037.0], 10.0, 5.0),
             "to_pandas(): time 0 is beyond pandas' Timestamps"),
            ("past the last nanosecond", qorv.sun_position([9223372036.875], 10.0, 5.0),
             "to_pandas(): time 0 is beyond pandas' Timestamps"),
            ("the day after the last", qorv.sun_events(["2262-04-11", "2262-04-12"], 1.0, 2.0),
             "to_pandas(): date 1 is beyond pandas' Timestamps (1677-09-22 to 2262-04-11)"),
            ("the day before the first", qorv.sun_rise_transit_set(["1677-09-21"], 1.0, 2.0),
             "to_pandas(): date 0 is beyond pandas' Timestamps"),
            ("datetime64[us] past the last nanosecond", qorv.sun_position(
                numpy.array(["2024-01-01", "2262-04-11T23:47:16.854776"], "M8[us]"), 1.0, 2.0),
             "to_pandas(): time 1 is beyond pandas' Timestamps"),
            ("datetime64[s] before the first nanosecond", qorv.sun_position(
                numpy.array(["1677-09-21T00:12:43"], "M8[s]"), 1.0, 2.0),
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
        index = pandas.date_range("2024-06-21", periods=3, freq="8h", tz="Europe/Berlin")
        cases = [("seconds", qorv.sun_position([1.6e9, 1.7e9], 10.0, 5.0)),
                 ("the caller's index", qorv.sun_position(index, 10.0, 5.0)),
                 ("zone and sites as memoryviews", qorv.sun_events(
                     ["2024-06-21"], memoryview(array.array("d", [60.0, 70.0])), 5.0,
                     timezone=memoryview(array.array("d", [2.0]))))]
        for label, got in cases:
            with self.subTest(label):
                again = pickle.loads(pickle.dumps(got))
                self.assertTrue(again.to_pandas().equals(got.to_pandas()))
        grid = qorv.sun_position_grid([1.6e9], memoryview(array.array("d", [1.0, 2.0])), 5.0)
        self.assertTrue(pickle.loads(pickle.dumps(grid)).to_xarray().equals(grid.to_xarray()))

    def test_the_callers_own_datetime_index(self):
        """Same values, tz and name, also as the grid's time level and repeated for one
        instant at many sites; a frame joined to it keeps the caller's index."""
        index = pandas.date_range("2024-03-31 00:30", periods=6, freq="30min",
                                  tz="Europe/Berlin", name="when")  # over the clock change
        seconds = ((index - pandas.Timestamp(0, tz="UTC")) / pandas.Timedelta("1s")).to_numpy()
        frame = qorv.sun_position(index, 52.5, 13.4, columns=("zenith",)).to_pandas()
        self.assertIs(frame.index, index)
        self.assertEqual(frame["zenith"].to_numpy().tobytes(),
                         bits(qorv.sun_position(seconds, 52.5, 13.4).zenith))
        caller = pandas.DataFrame({"power": numpy.arange(6.0)}, index=index)
        joined = caller.join(frame)
        self.assertTrue(joined.index.equals(index))
        self.assertEqual(str(joined.index.tz), "Europe/Berlin")
        grid = qorv.sun_position_grid(index, [50.0, 60.0], 13.4).to_pandas()
        self.assertEqual(grid.index.names, ["when", "site"])
        self.assertTrue(grid.index.levels[0].equals(index))
        unnamed = qorv.sun_position_grid(index.rename(None), [50.0], 13.4).to_pandas()
        self.assertEqual(unnamed.index.names, ["time", "site"])
        one = qorv.sun_position(index[:1], [50.0, 60.0, 70.0], 13.4).to_pandas()
        self.assertEqual(list(one.index), [index[0]] * 3)

    def test_the_callers_exact_instants(self):
        """numpy datetime64 of any unit, 100 ms apart, come back as those very instants, and
        join the caller's frame row for row; a Series by its values in its zone, or by its own
        index where it has one; the grid's time level alike."""
        start = numpy.datetime64("2024-06-21T12:00:00", "ns")
        exact = start + numpy.arange(100) * numpy.timedelta64(100, "ms")
        berlin = pandas.Series(pandas.DatetimeIndex(exact, tz="UTC").tz_convert(
            "Europe/Berlin"), name="when")
        far = datetime.datetime(2241, 12, 31, 23, 59, 59, 999999, tzinfo=datetime.timezone.utc)
        labelled = berlin.set_axis(pandas.Index(numpy.arange(100) * 3, name="row"))
        cases = [(f"datetime64[{unit}]", exact.astype(f"M8[{unit}]"),
                  pandas.DatetimeIndex(exact, tz="UTC", name="time"))
                 for unit in ("ns", "us", "ms", "10ms", "100ms")]
        near_1970 = exact[:3] - (start - numpy.datetime64("1970-01-02T12:00", "ns"))
        cases += [("datetime64[ps], which holds 1970 +- 106 days", near_1970.astype("M8[ps]"),
                   pandas.DatetimeIndex(near_1970, tz="UTC", name="time")),
                  ("aware datetime.datetime", list(berlin.dt.to_pydatetime()),
                   pandas.DatetimeIndex(exact, tz="UTC", name="time")),
                  ("datetime.datetime's last microsecond of 2241", [far], pandas.DatetimeIndex(
                      [far], name="time")),
                  ("a Series of aware datetimes", berlin, pandas.DatetimeIndex(berlin)),
                  ("a Series of its own index", labelled, labelled.index),
                  ("an unnamed Series", berlin.rename(None),
                   pandas.DatetimeIndex(berlin).rename("time"))]
        for label, times, want in cases:
            with self.subTest(label):
                frame = qorv.sun_position(times, 52.5, 13.4, columns=("zenith",)).to_pandas()
                self.assertTrue(frame.index.equals(want))
                self.assertEqual(frame.index.name, want.name)
                self.assertEqual(str(frame.index.dtype), str(want.dtype))
                caller = pandas.DataFrame({"power": numpy.ones(len(want))}, index=want)
                self.assertEqual(caller.join(frame)["zenith"].isna().sum(), 0)
                grid = qorv.sun_position_grid(times, [50.0, 60.0], 13.4)
                self.assertTrue(grid.to_pandas().index.levels[0].equals(want))
                instants = (want if isinstance(want, pandas.DatetimeIndex)
                            else pandas.DatetimeIndex(times))
                self.assertTrue(pandas.DatetimeIndex(grid.to_xarray()["time"].values).equals(
                    instants.tz_convert(None)))

    def test_event_instants_are_timestamps_in_the_calls_zone(self):
        denver = zoneinfo.ZoneInfo("America/Denver")
        seven_west = datetime.timezone(datetime.timedelta(hours=-7))
        days = ["2024-06-21", "2024-12-21"]
        cases = [("a zone name", "America/Denver", denver),
                 ("a tzinfo", denver, denver),
                 ("a pytz zone", pytz.timezone("America/Denver"), pytz.timezone("America/Denver")),
                 ("a dateutil zone", dateutil.tz.gettz("America/Denver"),
                  dateutil.tz.gettz("America/Denver")),
                 ("hours", -7.0, seven_west),
                 ("a column of one offset", [-7.0, -7.0], seven_west),
                 ("a column of offsets", [-7.0, -6.0], datetime.timezone.utc)]
        for label, timezone, zone in cases:
            with self.subTest(label):
                got = qorv.sun_events(days, [39.74, 89.0], -105.18, timezone=timezone)
                frame = got.to_pandas()
                for name in qorv.SunEvents._fields:
                    seconds = getattr(got, name)
                    column = frame[name]
                    if name in ("noon_elevation", "day_length", "polar"):
                        self.assertEqual(column.to_numpy().tobytes(), seconds.tobytes())
                        continue
                    self.assertEqual(column.dt.tz, pandas.DatetimeIndex([], tz=zone).tz, name)
                    for at, (stamp, value) in enumerate(zip(column, seconds)):
                        if numpy.isnan(value):
                            self.assertIs(stamp, pandas.NaT, (name, at))
                        else:
                            self.assertEqual(stamp.value, round(fractions.Fraction(value) * 10**9),
                                             (name, at))
                self.assertIs(frame["sunrise"].iloc[1], pandas.NaT)  # the polar night
                self.assertEqual(frame["day_length"].dtype, numpy.float64)
                self.assertEqual(frame["polar"].dtype, numpy.int8)

    def test_events_grid_instants_in_each_sites_zone(self):
        """One zone for every site gives tz-aware columns; sites in several zones an object
        column of Timestamps, each in its site's zone, as pandas holds them."""
        import dateutil.tz
        import pytz

        days = ["2024-03-31", "2024-06-21", "2024-12-21"]
        latitude = [39.74, 52.52, 78.22, -33.87]
        longitude = [-105.18, 13.40, 15.65, 151.21]
        zones = ["America/Denver", pytz.timezone("Europe/Berlin"),
                 dateutil.tz.gettz("Arctic/Longyearbyen"), 10.0]
        tzs = [zoneinfo.ZoneInfo("America/Denver"), zones[1], zones[2],
               datetime.timezone(datetime.timedelta(hours=10))]
        grid = qorv.sun_events_grid(numpy.array(days, dtype="datetime64[D]"), latitude,
                                    longitude, timezone=zones)
        for s, zone in enumerate(zones):
            alone = qorv.sun_events(days, latitude[s], longitude[s], timezone=zone)
            for name in qorv.SunEvents._fields:
                self.assertEqual(getattr(grid, name)[:, s].tobytes(),
                                 bits(getattr(alone, name)), (s, name))
        frame = grid.to_pandas()
        self.assertEqual(frame.index.names, ["date", "site"])
        self.assertEqual(list(frame.index[:5]), [(pandas.Timestamp(days[0]), s)
                                                 for s in range(4)] + [
            (pandas.Timestamp(days[1]), 0)])
        self.assertEqual(frame["day_length"].to_numpy().tobytes(), grid.day_length.tobytes())
        for name in qorv.SunEvents._instants:
            column = frame[name]
            self.assertEqual(column.dtype, object)
            for (day, s), stamp in column.items():
                value = getattr(grid, name)[days.index(day.strftime("%Y-%m-%d")), s]
                if numpy.isnan(value):
                    self.assertIs(stamp, pandas.NaT, (name, day, s))
                    continue
                self.assertEqual(stamp.value, round(fractions.Fraction(value) * 10**9))
                self.assertEqual(stamp.utcoffset(),
                                 stamp.tz_convert(tzs[s]).utcoffset(), (name, s))
                self.assertEqual(str(stamp.tz), str(pandas.Timestamp(0, tz=tzs[s]).tz))
        self.assertIs(frame["sunrise"].loc[(pandas.Timestamp(days[1]), 2)], pandas.NaT)
        one_zone = qorv.sun_events_grid(days, latitude, longitude,
                                        timezone=["Europe/Berlin"] * 4).to_pandas()
        self.assertEqual(str(one_zone["sunset"].dt.tz), "Europe/Berlin")
        for hours in (-7.0, numpy.float64(-7.0), numpy.array(-7.0), numpy.array([-7.0] * 4)):
            frame = qorv.sun_events_grid(days, latitude, longitude, timezone=hours).to_pandas()
            self.assertEqual(str(frame["solar_noon"].dt.tz), "UTC-07:00", repr(hours))

    def test_rise_transit_set_instants_and_hours(self):
        got = qorv.sun_rise_transit_set(["2003-10-17", "2003-12-21"], [39.742476, 89.0],
                                        -105.1786, timezone=-7.0, delta_t=67.0)
        frame = got.to_pandas()
        for name in ("sunrise", "transit", "sunset", "equation_of_time"):
            self.assertEqual(frame[name].to_numpy().tobytes(), getattr(got, name).tobytes())
        sunrise = frame["sunrise_utc"]
        self.assertEqual(str(sunrise.dt.tz), "UTC-07:00")
        self.assertEqual(sunrise.iloc[0].value,
                         round(fractions.Fraction(got.sunrise_utc[0]) * 10**9))
        self.assertAlmostEqual(sunrise.iloc[0].hour + sunrise.iloc[0].minute / 60,
                               got.sunrise[0], delta=1 / 60)
        self.assertIs(frame["sunset_utc"].iloc[1], pandas.NaT)


class ToXarray(unittest.TestCase):
    def test_a_grid_as_a_dataset(self):
        index = pandas.date_range("2024-06-21", periods=5, freq="3h", tz="America/Denver")
        for label, times, utc in [
                ("seconds", numpy.arange(1.6e9, 1.6e9 + 5 * 3600, 3600.0),
                 pandas.to_datetime(numpy.arange(1.6e9, 1.6e9 + 5 * 3600, 3600.0), unit="s")),
                ("a DatetimeIndex", index, index.tz_convert(None))]:
            with self.subTest(label):
                grid = qorv.sun_position_grid(times, [10.0, 20.0, 30.0], 5.0,
                                              columns=("zenith", "azimuth"))
                dataset = grid.to_xarray()
                self.assertIsInstance(dataset, xarray.Dataset)
                self.assertEqual(list(dataset.data_vars), ["zenith", "azimuth"])
                self.assertEqual(dataset["zenith"].dims, ("time", "site"))
                self.assertEqual(dataset["zenith"].values.tobytes(), grid.zenith.tobytes())
                self.assertTrue(numpy.shares_memory(dataset["zenith"].values, grid.zenith))
                self.assertTrue(pandas.DatetimeIndex(dataset["time"].values).equals(utc))
                self.assertEqual(dataset["site"].values.tolist(), [0, 1, 2])
                self.assertEqual(dataset["latitude"].dims, ("site",))
                self.assertEqual(dataset["latitude"].values.tolist(), [10.0, 20.0, 30.0])
                self.assertEqual(dataset["longitude"].values.tolist(), [5.0, 5.0, 5.0])
                self.assertEqual(float(dataset["azimuth"].sel(site=2).isel(time=3)),
                                 grid.azimuth[3, 2])

    def test_an_events_grid_as_a_dataset(self):
        days = pandas.date_range("2024-06-20", periods=3, freq="D")
        grid = qorv.sun_events_grid(days, [10.0, 70.0], [5.0, 25.0],
                                    timezone=["Europe/Paris", 2.0])
        dataset = grid.to_xarray()
        self.assertEqual(list(dataset.data_vars), list(qorv.SunEvents._fields))
        self.assertEqual(dataset["sunrise"].dims, ("date", "site"))
        for name in qorv.SunEvents._fields:
            self.assertTrue(numpy.shares_memory(dataset[name].values, getattr(grid, name)))
        self.assertEqual(dataset["sunrise"].attrs["units"], "seconds since 1970-01-01")
        self.assertNotIn("units", dataset["day_length"].attrs)
        self.assertTrue(pandas.DatetimeIndex(dataset["date"].values).equals(days))
        self.assertEqual(dataset["latitude"].values.tolist(), [10.0, 70.0])
        self.assertEqual(dataset["longitude"].values.tolist(), [5.0, 25.0])
        self.assertEqual(int(dataset["polar"].sel(site=1).isel(date=0)), 1)
        with numpy.errstate(invalid="ignore"):  # xarray casts the NaN of no event to NaT
            decoded = xarray.decode_cf(dataset)
        self.assertEqual(decoded["sunrise"].dtype, numpy.dtype("datetime64[ns]"))
        decoded_seconds = decoded["sunrise"].values[0, 0].astype("int64") / 1e9
        self.assertAlmostEqual(decoded_seconds, grid.sunrise[0, 0], delta=1e-6)
        self.assertTrue(numpy.isnat(decoded["sunrise"].values[0, 1]))

    def test_refusals(self):
        with self.assertRaises(ValueError) as raised:
            qorv.sun_position([1.6e9], [1.0, 2.0], 5.0).to_xarray()
        self.assertIn("to_xarray(): this SunPosition is not a result of sun_position_grid",
                      str(raised.exception))
        grid = qorv.sun_position_grid([1.6e9], [1.0, 2.0], 5.0)
        with unittest.mock.patch.dict(sys.modules, {"xarray": None}):
            with self.assertRaises(ImportError) as raised:
                grid.to_xarray()
        self.assertIn("apt-get install python3-xarray", str(raised.exception))


class CallersArgumentsChangedLater(unittest.TestCase):
    """What to_pandas() and to_xarray() read of a call's arguments is the call's: arrays the
    caller changes afterwards change no result."""

    def test_sites_and_hours_changed_after_the_call(self):
        latitude = numpy.array([10.0, 20.0])
        grid = qorv.sun_position_grid([1.6e9], latitude, 5.0, columns=("zenith",))
        hours = numpy.array([2.0, 2.0])
        days = qorv.sun_events(["2024-06-21", "2024-06-22"], 40.0, 10.0, timezone=hours)
        sunrise = days.to_pandas()["sunrise"]
        latitude[:] = -80.0
        hours[:] = -5.0
        self.assertEqual(grid.to_xarray()["latitude"].values.tolist(), [10.0, 20.0])
        times = numpy.array(["2024-06-21T12:00:00.1"], "M8[ms]")
        series = pandas.Series(pandas.DatetimeIndex(times, tz="UTC"))
        given = [qorv.sun_position(each, 40.0, 10.0) for each in (times, series)]
        times[:] = numpy.datetime64("2000-01-01")
        series[:] = pandas.Timestamp("2000-01-01", tz="UTC")
        for got in given:
            self.assertEqual(str(got.to_pandas().index[0]), "2024-06-21 12:00:00.100000+00:00")
        self.assertTrue(days.to_pandas()["sunrise"].equals(sunrise))
        self.assertEqual(str(days.to_pandas()["sunrise"].dt.tz), "UTC+02:00")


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
