"""examples/scale_out_dask.py in a child interpreter, on a small job: a LocalCluster of two
worker processes gives the same bits as one call, for points and for a grid split over its
instants; counts of nothing are refused in one line."""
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


class Refusals(unittest.TestCase):
    def test_counts_of_nothing_are_one_line_and_status_2(self):
        """At once: a cluster of no workers would never run the job."""
        for option, value in [("--workers", "0"), ("--sites", "0"), ("--days", "-1"),
                              ("--partitions", "0"), ("--workers", "two")]:
            with self.subTest(option=option, value=value):
                done = subprocess.run([sys.executable, EXAMPLE, option, value],
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr, f"error: argument {option}: not a count of one "
                                              f"or more: {value!r}\n")


class Arguments(unittest.TestCase):
    def test_read_before_dask_is_imported(self):
        """A bad flag and --help answer without dask (here made unimportable), and --help
        gives the whole first paragraph of the description."""
        run = ("import runpy, sys\n"
               "sys.modules['dask'] = sys.modules['distributed'] = None\n"
               "sys.argv = [sys.argv[0], *sys.argv[1:]]\n"
               f"runpy.run_path({EXAMPLE!r}, run_name='__main__')\n")
        cases = [
            (["--workers", "0"], 2, "", "error: argument --workers: not a count of one or "
                                        "more: '0'\n"),
            (["--sites", "2", "--days", "1"], 1, "", "error: this example needs dask and "
                                                      "distributed"),
        ]
        for flags, status, stdout, stderr in cases:
            with self.subTest(flags):
                done = subprocess.run([sys.executable, "-c", run, *flags], capture_output=True,
                                      text=True, timeout=60)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertEqual(done.stdout, stdout)
                self.assertTrue(done.stderr.startswith(stderr), done.stderr)
        done = subprocess.run([sys.executable, "-c", run, "--help"], capture_output=True,
                              text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("one thread each, stands for the workers of a real one. A Dask DataFrame",
                      " ".join(done.stdout.split()))
        self.assertIn("the same bits as one call.", " ".join(done.stdout.split()))


if __name__ == "__main__":
    unittest.main()
