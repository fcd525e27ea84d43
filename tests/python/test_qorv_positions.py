"""qorv.sun_position and qorv.estimate_delta_t: SPA's figures over columns, bit for bit those of
_qorv.SPACalculator for the same instant at timezone 0."""
import array
import datetime
import decimal
import fractions
import importlib.util
import math
import os
import pickle
import random
import sys
import threading
import time
import unittest
from typing import Any, Dict

import qorv
from reference_tables import not_finite, rounding_sensitive, rows
from result_columns import COLUMN_TYPE, native_column, result_bits

EPOCH_JD = 2440587.5
SWITCH = -12219292800  # 1582-10-15 00:00 UTC
ALL_COLUMNS = qorv.SunPosition._fields
SITE = {"elevation": 1830.14, "pressure": 820.0, "temperature": 11.0, "delta_ut1": 0.0,
        "delta_t": 64.5, "atmos_refract": 0.5667}


def record_fields(seconds):
    """UTC fields of whole seconds, in the calendar SPA reads: Julian before 1582-10-15
    (Meeus, Astronomical Algorithms, ch. 7, from the Julian day number)."""
    days, of_day = divmod(seconds, 86400)
    z = days + 2440588
    if z >= 2299161:
        alpha = int((z - 1867216.25) / 36524.25)
        z += 1 + alpha - alpha // 4
    b = z + 1524
    c = int((b - 122.1) / 365.25)
    d = int(365.25 * c)
    e = int((b - d) / 30.6001)
    day = b - d - int(30.6001 * e)
    month = e - 1 if e < 14 else e - 13
    year = c - 4716 if month > 2 else c - 4715
    return [year, month, day, of_day // 3600, of_day // 60 % 60, of_day % 60]


def calculator_result(seconds, latitude, longitude):
    from _qorv import SPACalculator
    calc = SPACalculator()
    calc.set_observatory(latitude=latitude, longitude=longitude, timezone=0.0, **SITE)
    fields = record_fields(seconds)
    calc.set_local_datetime([fields[0] % (1 << 32)] + fields[1:])
    return calc.calc_sun_position()


def bits(column):
    return array.array("d", column).tobytes()


class AgreesWithTheCalculator(unittest.TestCase):
    @unittest.skipIf(sys.version_info[:2] != (3, 10), "_qorv is built for CPython 3.10 only")
    def test_same_bits_as_spa_calculator(self):
        rng = random.Random(20031017)
        times = [rng.randrange(-125_000_000_000, 127_000_000_000) for _ in range(300)]
        times += [SWITCH - 86400 * 11, SWITCH - 43201, SWITCH, SWITCH + 1, 951782400,  # 2000-02-29
                  946684800, 0, -1]
        latitudes = [rng.uniform(-89.9, 89.9) for _ in times]
        longitudes = [rng.uniform(-180.0, 180.0) for _ in times]
        got = qorv.sun_position(array.array("q", times), latitudes, longitudes, **SITE)
        for i, seconds in enumerate(times):
            with self.subTest(seconds=seconds):
                want = calculator_result(seconds, latitudes[i], longitudes[i])
                self.assertEqual([got.zenith[i], got.azimuth[i], got.julian_day[i]], want)

    def test_reference_tables(self):
        """The rows of both tables as instants, against NREL's figures."""
        failures, checked = [], 0
        for row in list(rows("reference_public.csv")) + list(rows("reference_all_public.csv")):
            if row["rc"] != "0" or not_finite(row) or rounding_sensitive(row):
                continue
            if row["year"] in ("-2000", "6000"):  # in UTC, possibly a year out of range
                continue
            checked += 1
            # The surface only where the row's selector asks for the incidence.
            surface = ("slope", "azm_rotation") if row["function"] in ("1", "3") else ()
            inputs = {name: float(row[name]) for name in (
                "elevation", "pressure", "temperature", "delta_ut1", "delta_t",
                "atmos_refract") + surface}
            seconds = (float(row["jd"]) - EPOCH_JD) * 86400 - inputs["delta_ut1"]
            got = qorv.sun_position([seconds], float(row["latitude"]), float(row["longitude"]),
                                    **inputs)
            zenith, azimuth = float(row["zenith"]), float(row["azimuth"])
            azimuth_error = abs((got.azimuth[0] - azimuth + 180) % 360 - 180)
            if abs(got.zenith[0] - zenith) > 1e-6:
                failures.append(f"{row['case_id']}: zenith {got.zenith[0]!r} != {zenith!r}")
            elif azimuth_error * abs(math.sin(math.radians(zenith))) > 1e-6:
                failures.append(f"{row['case_id']}: azimuth {got.azimuth[0]!r} != {azimuth!r}")
            elif abs(got.julian_day[0] - float(row["jd"])) * 86400 > 1e-3:
                failures.append(f"{row['case_id']}: jd {got.julian_day[0]!r} != {row['jd']}")
            elif surface and abs(got.incidence[0] - float(row["incidence"])) > 1e-6:
                failures.append(f"{row['case_id']}: incidence {got.incidence[0]!r}")
        self.assertGreater(checked, 4000)
        self.assertFalse(failures, "\n".join(failures[:10]) + f"\n({len(failures)} failures)")

    def test_julian_day_is_the_instants_own(self):
        """Back to an instant within a millisecond from year -2000 to 6000, across 1582."""
        rng = random.Random(5)
        times = [rng.uniform(-125_000_000_000, 127_000_000_000) for _ in range(20000)]
        times += [SWITCH - 43200.5, SWITCH - 43199.5, SWITCH - 0.001, SWITCH]
        got = qorv.sun_position(times, 10.0, 20.0, delta_t=0.0)
        worst = max(abs((jd - EPOCH_JD) * 86400 - t) for jd, t in zip(got.julian_day, times))
        self.assertLess(worst, 1e-3)

    def test_delta_ut1_takes_part_in_the_calendar(self):
        """An instant within delta_ut1 of 1582-10-14 12:00 UT1 is read in the calendar of its
        UT1 instant, not of its UTC one."""
        last_julian = SWITCH - 43200
        times = [last_julian + offset for offset in (-0.9, -0.5, -0.1, 0.0, 0.1, 0.5, 0.9)]
        for delta_ut1 in (-0.95, 0.95):
            with self.subTest(delta_ut1=delta_ut1):
                got = qorv.sun_position(times, 10.0, 20.0, delta_t=0.0, delta_ut1=delta_ut1)
                for t, jd in zip(times, got.julian_day):
                    self.assertAlmostEqual((jd - EPOCH_JD) * 86400, t + delta_ut1, delta=1e-3)

    def test_a_hair_before_midnight_is_midnight(self):
        """Times that round to 1970-01-01 00:00 in the time of day compute as it does, with
        the estimated delta_t of January 1970."""
        hairs = [-1e-12, -2e-319, -5e-324, -0.0]
        at_midnight = qorv.sun_position([0.0] * 4, 10.0, 20.0)
        got = qorv.sun_position(hairs, 10.0, 20.0)
        for name in ("zenith", "azimuth", "julian_day"):
            self.assertEqual(bits(getattr(got, name)), bits(getattr(at_midnight, name)))
        self.assertEqual(list(qorv.estimate_delta_t(hairs)), list(qorv.estimate_delta_t([0.0])) * 4)

    def test_the_threads_asked_for_are_the_threads_that_run(self):
        """Counted from the process's own task list while a call runs (again, up to five
        calls, where a loaded machine keeps the watcher from seeing them all)."""
        def settled_task_count():
            """The process's threads, once none is still ending (a joined Python thread can
            be, for a moment)."""
            deadline = time.monotonic() + 5.0
            while (len(os.listdir("/proc/self/task")) != threading.active_count()
                   and time.monotonic() < deadline):
                time.sleep(0.001)
            return len(os.listdir("/proc/self/task"))

        def peak_extra_threads(threads, expected):
            baseline = settled_task_count()
            done = threading.Event()
            peak = [0]

            def watch():
                while not done.is_set():
                    peak[0] = max(peak[0], len(os.listdir("/proc/self/task")))
                    time.sleep(0.001)

            watcher = threading.Thread(target=watch)
            watcher.start()
            try:
                for _ in range(5):
                    qorv.sun_position(times, 40.0, -105.0, delta_t=64.0, threads=threads)
                    if peak[0] - baseline - 1 >= expected:
                        break
            finally:
                done.set()
                watcher.join()
            return peak[0] - baseline - 1  # less the watcher itself

        times = array.array("d", (1.6e9 + 61.5 * i for i in range(400000)))
        for threads, extra in ((1, 0), (2, 1), (3, 2), (None, len(os.sched_getaffinity(0)) - 1)):
            with self.subTest(threads=threads):
                self.assertEqual(peak_extra_threads(threads, extra), extra)

    def test_estimated_delta_t_is_used_when_none(self):
        times = [-50_000_000_000, 0, 1.7e9, 3e10]
        estimated = qorv.sun_position(times, 40.0, 10.0)
        given = qorv.sun_position(times, 40.0, 10.0, delta_t=qorv.estimate_delta_t(times))
        self.assertEqual(bits(estimated.zenith), bits(given.zenith))

    def test_same_bits_on_any_number_of_threads(self):
        times = array.array("d", (1.6e9 + 61.5 * i for i in range(50000)))
        results = [qorv.sun_position(times, 40.0, -105.0, slope=30.0, azm_rotation=10.0,
                                     columns=qorv.SunPosition._fields, threads=threads)
                   for threads in (1, 2, None, 10**30)]
        for result in results[1:]:
            for name in qorv.SunPosition._fields:
                self.assertEqual(bits(getattr(result, name)), bits(getattr(results[0], name)))


class Columns(unittest.TestCase):
    def test_default_columns(self):
        result = qorv.sun_position([1e9, 2e9], 40.0, -105.0, slope=30.0, azm_rotation=0.0)
        for name in qorv.SunPosition._fields:
            column = getattr(result, name)
            with self.subTest(name):
                if name in ALL_COLUMNS[6:]:
                    self.assertIsNone(column)
                    continue
                self.assertIsInstance(column, COLUMN_TYPE)
                self.assertEqual(memoryview(column).format, "d")
                self.assertEqual(len(column), 2)
                self.assertTrue(all(isinstance(value, float) for value in list(column)))
        self.assertIsNone(qorv.sun_position([1e9], 40.0, -105.0).incidence)

    def test_subsets_are_the_full_calls_columns(self):
        times = array.array("d", (1.6e9 + 977.3 * i for i in range(3000)))
        full = qorv.sun_position(times, 40.0, -105.0, slope=30.0, azm_rotation=10.0,
                                 columns=ALL_COLUMNS)
        for subset in [("zenith", "azimuth"), ("earth_sun_distance",), ("hour_angle", "zenith"),
                       ("incidence", "declination", "right_ascension"), ()]:
            with self.subTest(subset):
                got = qorv.sun_position(times, 40.0, -105.0, slope=30.0, azm_rotation=10.0,
                                        columns=list(subset))
                for name in ALL_COLUMNS:
                    if name in subset:
                        self.assertEqual(bits(getattr(got, name)), bits(getattr(full, name)))
                    else:
                        self.assertIsNone(getattr(got, name))

    def test_new_columns_are_spa_quantities(self):
        """Against what they are in SPA's terms: the declination and hour angle give the
        geometric elevation, the right ascension is the hour angle's complement, and the
        radius vector is about 1 AU, farthest in early July."""
        times = [1719792000.0 + 86400.0 * 30 * i for i in range(12)]  # 2024-07-01 onwards
        got = qorv.sun_position(times, 40.0, -105.0,
                                columns=[name for name in ALL_COLUMNS if name != "incidence"])
        rad = math.radians
        for i in range(len(times)):
            with self.subTest(i=i):
                sin_elevation = (math.sin(rad(40.0)) * math.sin(rad(got.declination[i]))
                                 + math.cos(rad(40.0)) * math.cos(rad(got.declination[i]))
                                 * math.cos(rad(got.hour_angle[i])))
                self.assertAlmostEqual(90.0 - math.degrees(math.asin(sin_elevation)),
                                       got.geometric_zenith[i], delta=1e-9)
                self.assertTrue(0.98 < got.earth_sun_distance[i] < 1.02)
        self.assertEqual(max(range(12), key=lambda i: got.earth_sun_distance[i]), 0)

    def test_bad_column_names(self):
        for columns, error, message in [
                (["zenith", "elevation"], ValueError, "no column 'elevation'; the columns are "
                 "zenith, azimuth, julian_day, geometric_zenith, equation_of_time, incidence, "
                 "declination, right_ascension, hour_angle, earth_sun_distance"),
                (["incidence"], ValueError, "the incidence column needs slope and azm_rotation"),
                ("zenith", TypeError, "columns must be None or a sequence"),
                ([1], TypeError, "columns must name each column by a str")]:
            with self.subTest(columns):
                with self.assertRaises(error) as raised:
                    qorv.sun_position([1e9], 40.0, 0.0, columns=columns)
                self.assertEqual(str(raised.exception), message) if error is ValueError \
                    else self.assertIn(message, str(raised.exception))


class ColumnType(unittest.TestCase):
    def test_buffer(self):
        for label, column, shape, fmt in [
                ("float64", qorv.sun_position([1e9, 2e9, 3e9], 40.0, 0.0).zenith, (3,), "d"),
                ("int8", qorv.sun_rise_transit_set(["2024-06-21"] * 2, 78.0, 15.0).polar,
                 (2,), "b"),
                ("empty", qorv.sun_position([], 40.0, 0.0).azimuth, (0,), "d")]:
            with self.subTest(label):
                view = memoryview(column)
                self.assertEqual((view.shape, view.format, view.ndim), (shape, fmt, 1))
                self.assertEqual(view.strides, (view.itemsize,))
                self.assertTrue(view.c_contiguous)
                self.assertFalse(view.readonly)
                self.assertEqual(column.shape, shape)
                if len(column):
                    view[0] = 1  # no copy: the column sees what is written through the view
                    self.assertEqual(column[0], 1)
                    self.assertEqual(memoryview(column)[0], 1)

    def test_buffers_of_every_number_format_are_their_values(self):
        """Integers of each width and sign and float32, converted, strided or not: the same
        bits as the values in float64 (numpy's dtypes, other byte orders among them, are
        test_qorv_numpy's)."""
        times = [1.6e9 + 3600 * k for k in range(4)]
        latitudes = [1.0, 5.0, 20.0, 70.0]
        want = qorv.sun_position(times, latitudes, 10.0, delta_t=69.0)
        for code in "bBhHiIlLqQf":
            for label, column in (("", array.array(code, [int(v) for v in latitudes])),
                                  (" strided", memoryview(array.array(
                                      code, [int(v) for v in latitudes for _ in "ab"]))[::2])):
                with self.subTest(code + label):
                    got = qorv.sun_position(times, column, 10.0, delta_t=69.0)
                    self.assertEqual(bits(got.zenith), bits(want.zenith))
        as_int32 = array.array("i", [int(t) for t in times])
        self.assertEqual(bits(qorv.sun_position(as_int32, latitudes, 10.0, delta_t=69.0).zenith),
                         bits(want.zenith))

    def test_sequence(self):
        values = qorv.sun_position([1e9, 2e9, 3e9, 4e9], 40.0, 0.0).zenith.tolist()
        column = native_column(values)
        self.assertEqual(len(values), 4)
        self.assertTrue(all(type(value) is float for value in column.tolist()))
        self.assertEqual(list(column), values)
        self.assertEqual(list(reversed(column)), values[::-1])
        self.assertIn(values[2], column)
        self.assertEqual([column[i] for i in range(-4, 4)], values + values)
        self.assertEqual(column[1:3].tolist(), values[1:3])
        self.assertEqual(column[::-2].tolist(), values[::-2])
        self.assertEqual(column[5:].tolist(), [])
        self.assertEqual(column, values)
        self.assertEqual(column, tuple(values))
        self.assertEqual(column, native_column(values))
        self.assertNotEqual(column, column[1:])
        self.assertEqual(column.tobytes(), array.array("d", values).tobytes())
        for index, error in [(4, IndexError), (-5, IndexError), ("0", TypeError),
                             (1.0, TypeError), ((0, 0), TypeError)]:
            with self.subTest(index=index):
                with self.assertRaises(error):
                    column[index]

    def test_item_assignment(self):
        """As a list's, of a fixed size: an element, a row of a 2-D column, an element of
        it, or a slice of as many values (rows); a failed assignment changes nothing."""
        def flat(): return native_column([0.0, 1.0, 2.0, 3.0])
        def grid(): return native_column([[0.0, 1.0], [2.0, 3.0], [4.0, 5.0]], (3, 2))
        def polar(): return native_column([0, 1, -1], format="b")
        for label, column, key, value, after in [
                ("element", flat(), 1, 7, [0.0, 7.0, 2.0, 3.0]),
                ("from the end", flat(), -1, 2.5, [0.0, 1.0, 2.0, 2.5]),
                ("slice", flat(), slice(1, 3), [8.0, 9.0], [0.0, 8.0, 9.0, 3.0]),
                ("extended slice", flat(), slice(None, None, -2), (5.0, 6.0),
                 [0.0, 6.0, 2.0, 5.0]),
                ("from an iterator", flat(), slice(0, 2), iter([4.0, 4.0]),
                 [4.0, 4.0, 2.0, 3.0]),
                ("empty slice", flat(), slice(9, None), [], [0.0, 1.0, 2.0, 3.0]),
                ("row", grid(), 1, [7.0, 8.0], [[0.0, 1.0], [7.0, 8.0], [4.0, 5.0]]),
                ("point", grid(), (-1, 0), 9.0, [[0.0, 1.0], [2.0, 3.0], [9.0, 5.0]]),
                ("rows", grid(), slice(0, 2), [[1, 1], [2, 2]],
                 [[1.0, 1.0], [2.0, 2.0], [4.0, 5.0]]),
                ("int8", polar(), slice(None), [-128, 127, 0], [-128, 127, 0])]:
            with self.subTest(label):
                column[key] = value
                self.assertEqual(column.tolist(), after)
        for label, column, key, value, error, message in [
                ("too few", flat(), slice(0, 3), [1.0, 2.0], ValueError,
                 "Column assignment: 3 values expected, not 2"),
                ("a bad value last", flat(), slice(None), [5.0, 5.0, 5.0, "x"], TypeError,
                 "must be real number, not str"),
                ("a number for a slice", flat(), slice(0, 2), 1.0, TypeError,
                 "Column assignment: a sequence of 2 values expected, not float"),
                ("a short row", grid(), 0, [1.0], ValueError,
                 "Column assignment: 2 values expected, not 1"),
                ("a row for a point", grid(), (0, 0), [1.0], TypeError, "must be real number"),
                ("out of range", flat(), 4, 1.0, IndexError, "Column index out of range"),
                ("beyond int8", polar(), 0, 128, OverflowError,
                 "a Column of format 'b' holds integers from -128 to 127, not 128"),
                ("a float for int8", polar(), 0, 1.5, TypeError, "cannot be interpreted"),
                ("a float index", flat(), 1.0, 1.0, TypeError,
                 "Column indices must be integers or slices, not float"),
                ("deletion", flat(), 0, None, TypeError,
                 "a Column's elements cannot be deleted: its size is fixed")]:
            with self.subTest(label):
                before = column.tolist()
                with self.assertRaises(error) as raised:
                    if value is None:
                        del column[key]
                    else:
                        column[key] = value
                self.assertIn(message, str(raised.exception))
                self.assertEqual(column.tolist(), before)

    def test_repr_shows_the_values(self):
        """As array.array's; beyond 1000 elements the first and last three of each dimension,
        and the shape."""
        long = native_column([float(i) for i in range(1001)])
        wide = native_column([[float(i)] * 1001 for i in range(8)], (8, 1001))
        for label, column, text in [
                ("float64", native_column([1.5, -0.25, float("nan")]),
                 "Column('d', [1.5, -0.25, nan])"),
                ("int8", native_column([1, 0, -1], format="b"), "Column('b', [1, 0, -1])"),
                ("2-D", native_column([[1.0, 2.0], [3.0, 4.0]], (2, 2)),
                 "Column('d', [[1.0, 2.0], [3.0, 4.0]])"),
                ("empty", native_column([]), "Column('d', [])"),
                ("no rows", qorv.Column("d", (0, 3), b""), "Column('d', [], shape=(0, 3))"),
                ("long", long,
                 "Column('d', [0.0, 1.0, 2.0, ..., 998.0, 999.0, 1000.0], shape=(1001,))"),
                ("wide", wide,
                 "Column('d', [[0.0, 0.0, 0.0, ..., 0.0, 0.0, 0.0], [1.0, 1.0, 1.0, ..., 1.0, "
                 "1.0, 1.0], [2.0, 2.0, 2.0, ..., 2.0, 2.0, 2.0], ..., [5.0, 5.0, 5.0, ..., "
                 "5.0, 5.0, 5.0], [6.0, 6.0, 6.0, ..., 6.0, 6.0, 6.0], [7.0, 7.0, 7.0, ..., "
                 "7.0, 7.0, 7.0]], shape=(8, 1001))")]:
            with self.subTest(label):
                self.assertEqual(repr(column), text)

    def test_pickles(self):
        for label, column in [
                ("float64", native_column([1.5, -2.0])),
                ("int8", native_column([1, -1], format="b")),
                ("2-D", native_column([[1.0, 2.0, 3.0]] * 2, (2, 3))),
                ("empty", native_column([]))]:
            for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
                with self.subTest(label, protocol=protocol):
                    back = pickle.loads(pickle.dumps(column, protocol))
                    self.assertIsInstance(back, qorv.Column)
                    self.assertEqual(back.tobytes(), column.tobytes())
                    self.assertEqual(memoryview(back).format, memoryview(column).format)
                    self.assertEqual(back.shape, column.shape)
        # The last two: no rows, but a row's stride beyond a Py_ssize_t.
        for arguments in [("d", (3,), b"\0" * 8), ("e", (1,), b"\0" * 2), ("d", (), b""),
                          ("d", (0, 2**60 + 1), b""), ("b", (0, 2**63), b"")]:
            with self.subTest(arguments=arguments):
                with self.assertRaises((ValueError, OverflowError)):
                    qorv.Column(*arguments)
        wide = qorv.Column("b", (0, 2**63 - 1), b"")
        self.assertEqual(memoryview(wide).strides, (2**63 - 1, 1))

    def test_empty_input_gives_empty_columns(self):
        result = qorv.sun_position([], 40.0, -105.0)
        self.assertEqual([len(result[i]) for i in range(5)], [0] * 5)

    @unittest.skipIf(importlib.util.find_spec("pandas") is not None, "pandas is installed")
    def test_to_pandas_without_pandas(self):
        with self.assertRaises(ImportError) as raised:
            qorv.sun_position([0.0], 10.0, 5.0).to_pandas()
        self.assertIn("to_pandas() needs pandas", str(raised.exception))

    def test_result_pickles(self):
        result = qorv.sun_position([1e9, 2e9], 40.0, -105.0)
        self.assertEqual(result_bits(pickle.loads(pickle.dumps(result))), result_bits(result))
        self.assertIn("2 points", repr(result))

    def test_geometric_zenith_is_without_refraction(self):
        afternoon = [1e9 + 18 * 3600]
        result = qorv.sun_position(afternoon, 40.0, -105.0)
        unrefracted = qorv.sun_position(afternoon, 40.0, -105.0, pressure=0.0)
        self.assertEqual(result.geometric_zenith[0], unrefracted.zenith[0])
        self.assertGreater(result.geometric_zenith[0], result.zenith[0])


class Broadcasting(unittest.TestCase):
    """Every form of the same points gives the same bits as one list per argument."""

    def test_forms(self):
        times = [1.0e9 + 3600 * i for i in range(6)]
        latitudes = [10.0 * i for i in range(6)]
        want = qorv.sun_position(times, latitudes, [-105.0] * 6, elevation=[100.0] * 6)
        doubled = array.array("d", [x for t in latitudes for x in (t, -1.0)])
        forms = [
            ("numbers for the site", dict(longitude=-105.0, elevation=100.0)),
            ("numbers of other types", dict(longitude=fractions.Fraction(-105),
                                            elevation=decimal.Decimal(100))),
            ("single elements", dict(longitude=[-105.0], elevation=array.array("d", [100.0]))),
            ("float64 buffers", dict(times=array.array("d", times),
                                     latitude=array.array("d", latitudes))),
            ("int64 buffers", dict(times=array.array("q", [int(t) for t in times]))),
            ("strided memoryview", dict(latitude=memoryview(doubled)[::2])),
            ("read-only memoryview", dict(
                times=memoryview(array.array("d", times).tobytes()).cast("d"))),
            ("tuples", dict(times=tuple(times), latitude=tuple(latitudes))),
            ("a buffer of no dimension", dict(
                elevation=memoryview(array.array("d", [100.0]).tobytes()).cast("d", []))),
            ("aware datetimes", dict(times=[datetime.datetime.fromtimestamp(
                t, datetime.timezone(datetime.timedelta(hours=5, minutes=30))) for t in times])),
        ]
        for label, changed in forms:
            arguments = dict(times=times, latitude=latitudes, longitude=[-105.0] * 6,
                             elevation=[100.0] * 6)
            arguments.update(changed)
            with self.subTest(label):
                got = qorv.sun_position(arguments.pop("times"), arguments.pop("latitude"),
                                        arguments.pop("longitude"), **arguments)
                self.assertEqual(bits(got.zenith), bits(want.zenith))
                self.assertEqual(bits(got.julian_day), bits(want.julian_day))

    def test_many_sites_at_one_time(self):
        latitudes = [-60.0, 0.0, 60.0]
        together = qorv.sun_position([1e9], latitudes, 0.0)
        one_by_one = [qorv.sun_position([1e9], latitude, 0.0).zenith[0] for latitude in latitudes]
        self.assertEqual(list(together.zenith), one_by_one)


class EstimateDeltaT(unittest.TestCase):
    def test_published_values(self):
        """ΔT as printed beside the expressions, at mid-January of the year."""
        cases = [(-500, 17190, 30), (0, 10580, 20), (1000, 1570, 10), (1600, 120, 2),
                 (1900, -3, 1), (1950, 29.1, 0.5), (1975, 45.5, 0.5), (2000, 63.8, 0.5)]
        for year, printed, tolerance in cases:
            # Mid-January: days from 1970-01-01 by the proleptic Gregorian count.
            seconds = ((year - 1970) * 365.2425 + 14) * 86400
            with self.subTest(year=year):
                self.assertAlmostEqual(qorv.estimate_delta_t([seconds])[0], printed,
                                       delta=tolerance)

    def test_inputs_like_times(self):
        when = datetime.datetime(2000, 1, 1, tzinfo=datetime.timezone.utc)
        self.assertEqual(list(qorv.estimate_delta_t([when])),
                         list(qorv.estimate_delta_t(array.array("q", [946684800]))))
        self.assertTrue(math.isnan(qorv.estimate_delta_t([math.nan])[0]))


class Errors(unittest.TestCase):
    def check(self, cases):
        for label, call, error, message in cases:
            with self.subTest(label):
                with self.assertRaises(error) as raised:
                    call()
                if message is not None:
                    self.assertEqual(str(raised.exception)[:len(message)], message)

    def test_bad_elements(self):
        bad_latitude = [0.0] * 20
        bad_latitude[12] = 95.0
        pressures = [1000.0] * 8
        pressures[3] = -1.0
        times_7000 = [1e9] * 8
        times_7000[5] = 1.6e11
        self.check([
            ("named with its index", lambda: qorv.sun_position([1e9] * 20, bad_latitude, 0.0),
             ValueError, "latitude[12]: Latitude Not in valid range: -90 to 90 degrees, "
             "95.000000"),
            ("the first in index order", lambda: qorv.sun_position(
                times_7000, 0.0, 0.0, pressure=pressures),
             ValueError, "pressure[3]: Pressure Not in valid range: 0 to 5000 millibars, "
             "-1.000000"),
            ("a year out of range", lambda: qorv.sun_position([1e9, 1.6e11], 0.0, 0.0),
             ValueError, "times[1]: Year Not in valid range: -2000 to 6000, 7040"),
            ("NaN", lambda: qorv.sun_position([1e9], 0.0, 0.0, temperature=math.nan),
             ValueError, "temperature[0]: Temperature Not in valid range: -273 to 6000 degrees "
             "Celsius, nan"),
            ("infinity", lambda: qorv.sun_position([1e9], 0.0, math.inf),
             ValueError, "longitude[0]: Longitude Not in valid range: -180 to 180 degrees, inf"),
            ("a time that is no number", lambda: qorv.sun_position([1e9, math.nan], 0.0, 0.0),
             ValueError, "times[1]: not a finite number"),
            ("an estimate out of SPA's range", lambda: qorv.sun_position([-62e9], 0.0, 0.0),
             ValueError, "delta_t estimated for times[0]: Delta_t Not in valid range: -8000 "
             "to 8000 seconds, 10"),
            ("a surface angle", lambda: qorv.sun_position([1e9], 0.0, 0.0, slope=400.0,
                                                          azm_rotation=0.0),
             ValueError, "slope[0]: Slope Not in valid range: -360 to 360 degrees, "),
        ])

    def test_each_code_names_its_argument(self):
        for argument, bad in (("latitude", 95.0), ("longitude", 200.0), ("elevation", -7e6),
                              ("pressure", 6000.0), ("temperature", -300.0),
                              ("delta_ut1", 1.5), ("delta_t", 9000.0), ("atmos_refract", 10.0),
                              ("slope", 400.0), ("azm_rotation", 400.0)):
            with self.subTest(argument):
                arguments: Dict[str, Any] = {"latitude": 10.0, "longitude": 20.0, "slope": 10.0,
                                             "azm_rotation": 0.0, argument: [0.0, 0.0, bad]}
                with self.assertRaises(ValueError) as raised:
                    qorv.sun_position([1e9] * 3, **arguments)
                self.assertTrue(str(raised.exception).startswith(f"{argument}[2]: "),
                                raised.exception)

    def test_bad_arguments(self):
        self.check([
            ("lengths", lambda: qorv.sun_position([1e9] * 3, [1.0, 2.0], 0.0),
             ValueError, "latitude has 2 elements but times has 3"),
            ("booleans", lambda: qorv.sun_position(
                [1e9], memoryview(b"\x01").cast("?"), 0.0),
             TypeError, "latitude must be a buffer of numbers (integers or floats), not "
             "booleans, format '?' (memoryview)"),
            ("a bool", lambda: qorv.sun_position([1e9], True, 0.0),
             TypeError, "latitude must be a number or a 1-D sequence or buffer of numbers, "
             "not bool"),
            ("a bool element", lambda: qorv.sun_position([1e9, 2e9], [1.0, False], 0.0),
             TypeError, "latitude[1] must be a number, not bool"),
            ("an element of no number", lambda: qorv.sun_position(
                [1e9], memoryview(bytes(8)).cast("P"), 0.0),
             TypeError, "latitude must be a buffer of numbers (integers or floats), not "
             "format 'P'"),
            ("two dimensions", lambda: qorv.sun_position(
                memoryview(bytes(32)).cast("d", (2, 2)), 0.0, 0.0),
             TypeError, "times must be one-dimensional"),
            ("a text", lambda: qorv.sun_position([1e9], "40", 0.0), TypeError, None),
            ("a text element", lambda: qorv.sun_position([1e9, 2e9], [1.0, "2"], 0.0),
             TypeError, "latitude[1] must be a number, not str"),
            ("a single time", lambda: qorv.sun_position(1e9, 0.0, 0.0), TypeError, None),
            ("a single naive datetime", lambda: qorv.sun_position(
                datetime.datetime(2020, 6, 1), 0.0, 0.0),
             ValueError, "times[0] is a naive datetime"),
            ("a naive datetime", lambda: qorv.sun_position(
                [datetime.datetime(2020, 6, 1)], 0.0, 0.0),
             ValueError, "times[0] is a naive datetime"),
            ("a date among times", lambda: qorv.sun_position(
                [datetime.date(2020, 6, 1)], 0.0, 0.0), TypeError, None),
            ("a misspelt keyword", lambda: qorv.sun_position([1e9], 0.0, 0.0, temprature=5.0),
             TypeError, None),
            ("a positional site value", lambda: qorv.sun_position(  # type: ignore[misc]
                [1e9], 0.0, 0.0, 100.0), TypeError, None),
            ("slope alone", lambda: qorv.sun_position([1e9], 0.0, 0.0, slope=10.0),
             TypeError, None),
            ("no threads", lambda: qorv.sun_position([1e9], 0.0, 0.0, threads=0),
             ValueError, "threads must be None or a positive int"),
            ("threads as text", lambda: qorv.sun_position([1e9], 0.0, 0.0, threads="2"),
             TypeError, None),
        ])


if __name__ == "__main__":
    unittest.main()
