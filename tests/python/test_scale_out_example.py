"""examples/scale_out.py in a child interpreter, on a small job: the worker processes' columns
put together are the same bits as one call, and another interpreter is told what it needs."""
import os
import subprocess
import sys
import unittest

from interpreters import pyenv_interpreter

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                       "scale_out.py")
SMALL_JOB = ["--sites", "3", "--days", "2", "--workers", "2"]


def run_example(*arguments, interpreter=sys.executable):
    return subprocess.run([interpreter, EXAMPLE, *arguments], capture_output=True, text=True)


class SmallJob(unittest.TestCase):
    def test_slices_are_the_same_bits_as_one_call(self):
        done = run_example(*SMALL_JOB)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertEqual(lines[0], "3 sites x 288 times = 864 points")
        self.assertEqual(lines[-1], "zenith, azimuth, julian_day, geometric_zenith, "
                                    "equation_of_time, incidence: the same bits as one call")


class OtherInterpreter(unittest.TestCase):
    def test_says_the_build_is_for_another_interpreter(self):
        interpreter = pyenv_interpreter(9)
        if interpreter is None:
            self.skipTest("no CPython 3.9 here")
        done = run_example(*SMALL_JOB, interpreter=interpreter)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("qorv is not built for this interpreter", done.stderr)
        self.assertIn("CPython 3.10 and 3.11, and this is cpython 3.9.", done.stderr)
        self.assertNotIn("Traceback", done.stderr)


if __name__ == "__main__":
    unittest.main()
