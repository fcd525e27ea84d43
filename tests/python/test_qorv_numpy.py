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

    def test_other_element_types_are_refused(self):
        for dtype in (numpy.float32, numpy.int32, numpy.dtype(">f8")):
            with self.subTest(dtype=str(dtype)):
                with self.assertRaises(TypeError) as raised:
                    qorv.sun_position(self.times, self.latitudes.astype(dtype), 10.0)
                self.assertIn("float64 ('d') or int64 ('q')", str(raised.exception))
        with self.assertRaises(TypeError):
            qorv.sun_position(self.times.reshape(2, -1), 10.0, 10.0)

    def test_numpy_scalars_are_numbers(self):
        got = qorv.sun_position(self.times, numpy.float64(40.0), numpy.float32(10.0),
                                delta_t=numpy.int64(69))
        same = qorv.sun_position(self.times, 40.0, 10.0, delta_t=69.0)
        self.assertEqual(bits(got.zenith), bits(same.zenith))

    def test_pandas_series_read_as_documented(self):
        """A Series offers no buffer: it is read element by element, like a list, and its
        .to_numpy() in place; both give the same bits."""
        series = pandas.Series(self.latitudes)
        for label, latitudes in (("Series", series), ("to_numpy", series.to_numpy())):
            with self.subTest(label):
                got = qorv.sun_position(self.times, latitudes, 10.0, delta_t=69.0)
                self.assertEqual(bits(got.zenith), bits(self.expected.zenith))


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

    def test_the_first_and_last_that_pandas_holds(self):
        """To the nanosecond: pandas' Timestamps run from -(2**63 - 1) ns to 2**63 - 1 ns."""
        days = qorv.sun_events(["1677-09-22", "2262-04-11"], 10.0, 5.0).to_pandas()
        self.assertEqual(list(days.index), [pandas.Timestamp("1677-09-22"),
                                            pandas.Timestamp("2262-04-11")])
        times = qorv.sun_position([-9223372036.75, 9223372036.75], 10.0, 5.0)
        self.assertEqual([stamp.value for stamp in times.to_pandas().index],
                         [-9223372036750000000, 9223372036750000000])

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
