"""examples/scale_out_dask.py in a child interpreter, on a small job: a LocalCluster of two
worker processes gives the same bits as one call, for points and for a grid split over its
instants."""
import os
import subprocess
import sys
import unittest

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                       "scale_out_dask.py")


class SmallJob(unittest.TestCase):
    def test_partitions_are_the_same_bits_as_one_call(self):
        done = subprocess.run([sys.executable, EXAMPLE, "--sites", "3", "--days", "2"],
                              capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertEqual(lines[0], "3 sites x 288 times = 864 points in 8 partitions on 2 "
                                   "worker processes")
        self.assertEqual(lines[-1], "zenith, azimuth, and the grid's zenith (288 x 3): the same "
                                    "bits as one call")


if __name__ == "__main__":
    unittest.main()
