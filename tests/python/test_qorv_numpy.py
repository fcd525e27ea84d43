"""qorv with real numpy and pandas (Debian's, on CPython 3.11): arrays in, columns out, and the
documentation's numpy and pandas examples as written."""
import array
import glob
import os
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
