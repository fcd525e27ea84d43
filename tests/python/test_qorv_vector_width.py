"""QORV_VECTOR_WIDTH: the process computes at the width it names, with the same bits as at the
widest, and a width it cannot take stops the import with the reason. Each case in a child
interpreter, since the width is read once per process."""
import os
import subprocess
import sys
import unittest

WIDTHS = ["avx512", "avx2", "sse2", "scalar"]  # widest first

# The bits of every kind of call: one site over instants spread over the years -2000..6000,
# a site per instant, one instant over many sites, a grid, regular minutes, float32 points and
# grids, a grid in chunks of sites; on two threads too, which split the points into blocks of
# other sizes.
CHILD = """
import array, hashlib, random
import qorv
from qorv import _series
random.seed(36)
n = 3001
times = array.array("d", (random.uniform(-1.2e11, 1.2e11) for _ in range(n)))
lat = array.array("d", (random.uniform(-89.0, 89.0) for _ in range(n)))
lon = array.array("d", (random.uniform(-180.0, 180.0) for _ in range(n)))
minutes = array.array("d", (1.7e9 + 60.0 * i for i in range(n)))
digest = hashlib.sha256()
for threads in (1, 2):
    for sun in (qorv.sun_position(times, 39.7, -105.2, delta_t=69.0, threads=threads),
                qorv.sun_position(times, lat, lon, elevation=1500.0, slope=30.0,
                                  azm_rotation=10.0, delta_t=69.0, threads=threads),
                qorv.sun_position(times[:1] * n, lat, lon, delta_t=69.0, threads=threads),
                qorv.sun_position_grid(times[:67], lat[:45], lon[:45], delta_t=69.0,
                                       threads=threads),
                qorv.sun_position(minutes, 39.7, -105.2, threads=threads),
                qorv.sun_position(times, lat, lon, delta_t=69.0, dtype="float32",
                                  threads=threads),
                qorv.sun_position_grid(times[:67], lat[:45], lon[:45], delta_t=69.0,
                                       dtype="float32", threads=threads),
                *(chunk for _, chunk in qorv.sun_position_grid_chunks(
                    times[:67], lat[:45], lon[:45], sites_per_chunk=20, delta_t=69.0,
                    threads=threads))):
        for name in ("zenith", "azimuth", "apparent_elevation", "equation_of_time",
                     "incidence"):
            column = getattr(sun, name, None)
            if column is not None:
                digest.update(bytes(memoryview(column).cast("B")))
print(_series.vector_width, digest.hexdigest())
"""


def child(width, code=CHILD):
    environment = dict(os.environ)
    environment.pop("QORV_VECTOR_WIDTH", None)
    if width is not None:
        environment["QORV_VECTOR_WIDTH"] = width
    return subprocess.run([sys.executable, "-B", "-c", code], env=environment,
                          capture_output=True, text=True, timeout=600)


class VectorWidth(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        widest = child(None)
        assert widest.returncode == 0, widest.stderr
        cls.widest, cls.digest = widest.stdout.split()

    def test_every_width_the_processor_has_gives_the_widest_bits(self):
        for width in WIDTHS[WIDTHS.index(self.widest):]:
            with self.subTest(width):
                run = child(width)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout.split(), [width, self.digest])

    def test_a_width_it_cannot_take_stops_the_import(self):
        lacking = [(width, f"QORV_VECTOR_WIDTH={width}: this processor has no {width} (its "
                           f"widest is {self.widest})")
                   for width in WIDTHS[:WIDTHS.index(self.widest)]]
        for width, message in lacking + [
                ("avx", "QORV_VECTOR_WIDTH=avx: not a vector width; give avx512, avx2, sse2 or "
                        "scalar"),
                ("AVX2", "QORV_VECTOR_WIDTH=AVX2: not a vector width")]:
            with self.subTest(width):
                run = child(width, "import qorv")
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("ImportError: " + message, run.stderr)

    def test_an_empty_value_is_no_cap(self):
        run = child("")
        self.assertEqual(run.stdout.split(), [self.widest, self.digest])


if __name__ == "__main__":
    unittest.main()
