"""The position columns for grids larger than memory: float32 columns (each the float64 value
rounded to the nearest float32), out= (the caller's own arrays, checked before any work), and
sun_position_grid_chunks (chunks of sites, the same bits as direct calls, its memory one chunk
and the instants' halves). Without numpy the arrays are buffers of the standard library."""
import array
import os
import struct
import subprocess
import sys
import unittest

import qorv
from result_columns import column_bits

try:
    import numpy
except ImportError:
    numpy = None

HOURS = [1718928000.0 + 3600.0 * h for h in range(30)]  # 2024-06-21 UTC on
LATITUDES = [-89.5, -60.0, -23.4, 0.0, 12.5, 39.742476, 66.6, 78.2, 90.0]
LONGITUDES = [-180.0, -105.1786, -45.0, 0.0, 13.4, 77.2, 120.0, 151.2, 179.9]
ALL = [name for name in qorv.SunPosition._fields if name != "incidence"]
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")


def as_float32(column):
    """Each element of a float64 column rounded to the nearest float32, as bytes."""
    values = memoryview(column).cast("B").cast("d")
    return struct.pack(f"{len(values)}f", *values)


def writable(shape, format="d"):
    """A writable C-contiguous buffer of zeros of the shape (memoryview of a bytearray)."""
    count = 1
    for size in shape:
        count *= size
    return memoryview(bytearray(count * struct.calcsize(format))).cast(format, shape)


class Float32Columns(unittest.TestCase):
    def test_each_value_is_the_float64_one_rounded(self):
        for function, kwargs in [
                (qorv.sun_position_grid, {}),
                (qorv.sun_position, {}),  # one instant over many sites
                (qorv.sun_position, {"delta_t": [60.0 + k for k in range(9)]}),  # a record each
                (qorv.sun_position_grid, {"slope": 30.0, "azm_rotation": -10.0})]:
            times = HOURS if function is qorv.sun_position_grid else [HOURS[5]]
            columns = ALL + (["incidence"] if "slope" in kwargs else [])
            with self.subTest(function=function.__name__, **{k: str(v) for k, v in kwargs.items()}):
                wide = function(times, LATITUDES, LONGITUDES, columns=columns, **kwargs)
                narrow = function(times, LATITUDES, LONGITUDES, columns=columns,
                                  dtype="float32", **kwargs)
                for name in columns:
                    format, shape, data = column_bits(getattr(narrow, name))
                    self.assertEqual((format, shape), ("f", memoryview(getattr(wide, name)).shape))
                    self.assertEqual(data, as_float32(getattr(wide, name)), name)

    def test_rounding_to_nearest_at_a_tie(self):
        """A Column of format 'f' takes assigned floats rounded to nearest, ties to even, as
        the core does."""
        tie = 1.0 + 2.0**-24  # halfway between 1 and the next float32
        column = qorv.Column("f", (2,), bytes(8))
        column[0], column[1] = tie, 1.0 + 3 * 2.0**-24
        self.assertEqual(column.tolist(), [1.0, 1.0 + 2.0**-22])
        self.assertEqual(column.format, "f")

    def test_dtype_refusals(self):
        for dtype in ["float16", "int64", 32]:
            with self.subTest(dtype=dtype):
                with self.assertRaisesRegex(TypeError, "dtype must be 'float64', 'float32' or "
                                                       "None, not"):
                    qorv.sun_position_grid(HOURS, 0.0, 0.0, dtype=dtype)


class CallersArrays(unittest.TestCase):
    def test_written_in_place_and_the_result_holds_them(self):
        for function, times, shape in [(qorv.sun_position_grid, HOURS, (30, 9)),
                                       (qorv.sun_position, HOURS[:9], (9,))]:
            for dtype, format in [(None, "d"), ("float32", "f")]:
                with self.subTest(function=function.__name__, dtype=dtype):
                    zenith, azimuth = writable(shape, format), writable(shape, format)
                    got = function(times, LATITUDES, LONGITUDES, dtype=dtype,
                                   out={"azimuth": azimuth, "zenith": zenith})
                    self.assertIs(got.zenith, zenith)
                    self.assertIs(got.azimuth, azimuth)
                    # without columns=, the columns are those out= gives
                    self.assertEqual([name for name in got._fields if getattr(got, name)
                                      is not None], ["zenith", "azimuth"])
                    want = function(times, LATITUDES, LONGITUDES, dtype="float32"
                                    if format == "f" else None)
                    self.assertEqual(column_bits(zenith), column_bits(want.zenith))
                    self.assertEqual(column_bits(azimuth), column_bits(want.azimuth))

    def test_with_columns_the_others_are_new(self):
        zenith = writable((30, 9))
        got = qorv.sun_position_grid(HOURS, LATITUDES, LONGITUDES, columns=ALL,
                                     out={"zenith": zenith})
        self.assertIs(got.zenith, zenith)
        self.assertEqual(got.hour_angle.shape, (30, 9))
        with self.assertRaisesRegex(ValueError, r"out\['azimuth'\]: not among the columns"):
            qorv.sun_position_grid(HOURS, LATITUDES, LONGITUDES, columns=["zenith"],
                                   out={"zenith": zenith, "azimuth": writable((30, 9))})

    def test_a_float32_array_sets_the_dtype(self):
        zenith = writable((30, 9), "f")
        got = qorv.sun_position_grid(HOURS, LATITUDES, LONGITUDES, out={"zenith": zenith})
        want = qorv.sun_position_grid(HOURS, LATITUDES, LONGITUDES, dtype="float32")
        self.assertEqual(column_bits(got.zenith), column_bits(want.zenith))

    def test_refused_before_any_work_naming_the_column(self):
        good = writable((30, 9))
        untouched = bytes(good.cast("B"))
        read_only = memoryview(bytes(30 * 9 * 8)).cast("d", (30, 9))
        latitudes = array.array("d", LATITUDES)
        for bad, error, message in [
                (writable((30, 8)), ValueError,
                 r"out\['azimuth'\] has shape \(30, 8\); this call's columns have shape \(30, 9\)"),
                (writable((270,)), ValueError, r"has shape \(270,\)"),
                (writable((30, 9), "f"), TypeError,
                 r"out\['azimuth'\] has elements of format 'f'; this call writes float64"),
                (writable((30, 9), "q"), TypeError, "format 'q'"),
                (read_only, ValueError, r"out\['azimuth'\] is read-only"),
                ([0.0] * 270, TypeError, r"out\['azimuth'\] must be a writable array"),
                (good, ValueError, r"out\['azimuth'\] shares memory with out\['zenith'\]"),
                (good[1:2], ValueError, "shape"),
        ]:
            with self.subTest(message=message):
                with self.assertRaisesRegex(error, message):
                    qorv.sun_position_grid(HOURS, LATITUDES, LONGITUDES,
                                           out={"zenith": good, "azimuth": bad})
                self.assertEqual(bytes(good.cast("B")), untouched)
        for out, error, message in [
                ({"zenith": memoryview(latitudes)}, ValueError,
                 r"out\['zenith'\] shares memory with latitude"),
                ({"sunrise": writable((9,))}, ValueError, "out: no column 'sunrise'; the columns "
                                                         "are zenith, azimuth"),
                ({"incidence": writable((9,))}, ValueError, "needs slope and azm_rotation"),
                ([("zenith", writable((9,)))], TypeError, "out must be a mapping"),
                ({0: writable((9,))}, TypeError, "out must name each column by a str")]:
            with self.subTest(message=message):
                with self.assertRaisesRegex(error, message):
                    qorv.sun_position([HOURS[0]], latitudes, LONGITUDES, out=out)

    def test_the_arrays_are_held_while_written(self):
        """An array.array written into cannot be resized by the call's exporter meanwhile, and
        is free again after it."""
        zenith = array.array("d", bytes(9 * 8))
        got = qorv.sun_position([HOURS[0]], LATITUDES, LONGITUDES, out={"zenith": zenith})
        self.assertIs(got.zenith, zenith)
        zenith.append(0.0)
        self.assertEqual(len(zenith), 10)


class Chunks(unittest.TestCase):
    def test_the_same_bits_as_direct_calls(self):
        for per_chunk, sites, options in [
                (4, slice(None), {}),
                (1, slice(None), {"delta_t": [60.0 + t for t in range(30)], "delta_ut1": 0.2}),
                (100, slice(None), {"dtype": "float32", "threads": 2}),
                (3, slice(0, 1), {"elevation": 1830.0}),
                (2, slice(None), {"slope": [30.0] * 9, "azm_rotation": 10.0,
                                  "columns": ALL + ["incidence"]})]:
            latitudes, longitudes = LATITUDES[sites], LONGITUDES[sites]
            with self.subTest(per_chunk=per_chunk, options=sorted(options)):
                walked = list(qorv.sun_position_grid_chunks(
                    HOURS, latitudes, longitudes, sites_per_chunk=per_chunk, **options))
                starts = list(range(0, len(latitudes), per_chunk))
                self.assertEqual([chunk for chunk, _ in walked],
                                 [slice(s, min(s + per_chunk, len(latitudes))) for s in starts])
                for chunk, part in walked:
                    sliced = {k: v[chunk] if isinstance(v, list) and len(v) == 9 else v
                              for k, v in options.items()}
                    want = qorv.sun_position_grid(HOURS, latitudes[chunk], longitudes[chunk],
                                                  **sliced)
                    self.assertEqual([column_bits(c) if c is not None else None for c in part],
                                     [column_bits(c) if c is not None else None for c in want])

    def test_refusals(self):
        for kwargs, error, message in [
                ({"sites_per_chunk": 0}, ValueError, "sites_per_chunk must be a count"),
                ({"sites_per_chunk": True}, ValueError, "sites_per_chunk must be a count"),
                ({"elevation": [0.0, 1.0]}, ValueError,
                 "elevation has 2 elements but latitude has 9"),
                ({"delta_t": [60.0] * 29 + [9000.0]}, ValueError, r"delta_t\[29\]"),
                # a bad site at once, named by its own index
                ({"latitude": LATITUDES[:8] + [95.0]}, ValueError, r"latitude\[8\]"),
        ]:
            with self.subTest(message=message):
                with self.assertRaisesRegex(error, message):
                    arguments = {"latitude": LATITUDES, "sites_per_chunk": 4, **kwargs}
                    chunks = qorv.sun_position_grid_chunks(HOURS, longitude=LONGITUDES,
                                                           **arguments)
                    next(iter(chunks))

    def test_the_instants_are_read_once(self):
        """The instants' halves are the walk's, made at its start: times changed after it
        starts change no chunk."""
        times = list(HOURS)
        walk = qorv.sun_position_grid_chunks(times, LATITUDES, LONGITUDES, sites_per_chunk=2,
                                             columns=("zenith",))
        times[:] = [0.0] * len(times)
        want = qorv.sun_position_grid(HOURS, LATITUDES, LONGITUDES, columns=("zenith",))
        for chunk, part in walk:
            self.assertEqual(column_bits(part.zenith)[2],
                             column_bits(qorv.sun_position_grid(
                                 HOURS, LATITUDES[chunk], LONGITUDES[chunk],
                                 columns=("zenith",)).zenith)[2])
        self.assertEqual(want.zenith.shape, (30, 9))


# The child's own peak resident size after walking 10**5 sites x 8760 hours of zenith and
# azimuth, keeping a sample of chunks' bits to compare with direct calls.
WALK = r"""
import resource, sys
import qorv
hours = [1704067200.0 + 3600.0 * h for h in range(8760)]
sites = 100_000
latitudes = [-89.0 + 178.0 * k / (sites - 1) for k in range(sites)]
longitudes = [-179.0 + (k * 7.3) % 358.0 for k in range(sites)]
# the first five and last five hours of the first, a middle and the last chunk
sample = {}
for chunk, part in qorv.sun_position_grid_chunks(hours, latitudes, longitudes,
                                                 columns=("zenith", "azimuth")):
    if chunk.start == 0 or chunk.start <= sites // 2 < chunk.stop or chunk.stop == sites:
        row = (chunk.stop - chunk.start) * 8
        sample[chunk.start, chunk.stop] = [memoryview(column).tobytes()[at] for column in part[:2]
                         for at in (slice(0, 5 * row), slice(-5 * row, None))]
    del part
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
for (start, stop), got in sample.items():
    chunk = slice(start, stop)
    want = qorv.sun_position_grid(hours[:5] + hours[-5:], latitudes[chunk], longitudes[chunk],
                                  columns=("zenith", "azimuth"))
    half = len(memoryview(want.zenith).tobytes()) // 2
    assert got == [memoryview(column).tobytes()[at] for column in want[:2]
                   for at in (slice(0, half), slice(half, None))], chunk
print(peak, len(sample))
"""


@unittest.skipIf(SANITIZED, "the sanitizers' shadow memory is no part of the walk's")
class ChunksMemory(unittest.TestCase):
    def test_peak_resident_size_of_a_year_of_hours_at_100000_sites(self):
        done = subprocess.run([sys.executable, "-c", WALK], capture_output=True, text=True,
                              timeout=900)
        self.assertEqual(done.returncode, 0, done.stderr)
        peak, sampled = (int(word) for word in done.stdout.split())
        self.assertEqual(sampled, 3)
        self.assertLess(peak, 400, f"peak resident size {peak} MiB")


@unittest.skipIf(numpy is None, "numpy is not installed for this interpreter")
class WithNumpy(unittest.TestCase):
    def test_numpy_arrays_and_dtypes(self):
        times = numpy.array(HOURS)
        for dtype in [numpy.float32, numpy.dtype("float32"), "f4"]:
            with self.subTest(dtype=str(dtype)):
                got = qorv.sun_position_grid(times, LATITUDES, LONGITUDES, dtype=dtype)
                self.assertEqual(got.zenith.dtype, numpy.float32)
        zenith = numpy.full((30, 9), numpy.nan, dtype=numpy.float32)
        got = qorv.sun_position_grid(times, LATITUDES, LONGITUDES, out={"zenith": zenith})
        self.assertIs(got.zenith, zenith)
        want = qorv.sun_position_grid(times, LATITUDES, LONGITUDES)
        numpy.testing.assert_array_equal(zenith, want.zenith.astype(numpy.float32))
        self.assertEqual(got.to_xarray().zenith.dtype, numpy.float32)
        read_only = numpy.zeros((30, 9))
        read_only.flags.writeable = False
        for bad, message in [(read_only, "read-only"),
                             (numpy.zeros((9, 30)).T, "not C-contiguous"),
                             (numpy.zeros((30, 9), dtype=">f8"), "format '>d'"),
                             (numpy.zeros((30, 9), dtype=numpy.float32), "format 'f'")]:
            with self.subTest(message=message):
                with self.assertRaisesRegex((ValueError, TypeError), message):
                    qorv.sun_position_grid(times, LATITUDES, LONGITUDES, dtype="float64",
                                           out={"zenith": bad})
        # a view of a larger array: a block of rows is C-contiguous
        whole = numpy.zeros((60, 9))
        qorv.sun_position_grid(times, LATITUDES, LONGITUDES, out={"zenith": whole[30:]})
        numpy.testing.assert_array_equal(whole[30:], want.zenith)

    def test_chunks_of_pandas_sites_number_their_sites(self):
        import pandas

        sites = pandas.Series(LATITUDES, index=range(100, 109))
        chunks = list(qorv.sun_position_grid_chunks(HOURS, sites, numpy.array(LONGITUDES),
                                                    sites_per_chunk=4, columns=("zenith",)))
        last_chunk, last = chunks[-1]
        self.assertEqual(last_chunk, slice(8, 9))
        self.assertEqual(list(last.to_xarray().site.values), [8])
        self.assertEqual(list(last.to_xarray().latitude.values), [LATITUDES[8]])
        self.assertEqual(list(chunks[1][1].to_pandas().index.levels[1]), [4, 5, 6, 7])


if __name__ == "__main__":
    unittest.main()
