"""examples/sun_position.py as a user runs it, each run in a child interpreter: what it prints
is what the module stored and computed, and it says plainly which interpreter it needs."""
import os
import subprocess
import sys
import unittest

from interpreters import pyenv_interpreter

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                       "sun_position.py")
WORKED_EXAMPLE_LINES = ["zenith:     50.111622 degrees",
                        "azimuth:    194.340241 degrees (eastward from north)",
                        "Julian day: 2452930.312847"]


def run_example(*arguments, interpreter=sys.executable):
    return subprocess.run([interpreter, EXAMPLE, *arguments], capture_output=True, text=True)


class Output(unittest.TestCase):
    def test_prints_the_stored_date_time(self):
        cases = [
            ([], "2003-10-17 12:30:30"),
            # offset and fraction are dropped, so the result is the worked example's
            (["--when", "2003-10-17 12:30:30.9+09:00"], "2003-10-17 12:30:30"),
            (["--when", "2003-10-17 12:30:30Z"], "2003-10-17 12:30:30"),
            (["--when", "2003-10-17 12:30:30 and more"], "2003-10-17 12:30:30"),
        ]
        for arguments, stored in cases:
            with self.subTest(arguments=arguments):
                done = run_example(*arguments)
                self.assertEqual(done.returncode, 0, done.stderr)
                lines = done.stdout.splitlines()
                self.assertTrue(lines[0].endswith(f" at {stored} local time"), lines[0])
                self.assertEqual(lines[1:], WORKED_EXAMPLE_LINES)

    def test_stored_fields_are_written_out(self):
        for when, stored in (("2003-1-7 2:3:4", "2003-01-07 02:03:04"),
                             ("-0044-03-15 12:00:00", "-0044-03-15 12:00:00")):
            with self.subTest(when=when):
                done = run_example("--when", when)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(f" at {stored} local time", done.stdout.splitlines()[0])

    def test_help_says_what_the_text_keeps_and_drops(self):
        done = run_example("--help")
        self.assertEqual(done.returncode, 0, done.stderr)
        text = " ".join(done.stdout.split())
        for words in ("fraction of a second is dropped", "no offset is applied"):
            with self.subTest(words=words):
                self.assertIn(words, text)

    def test_refused_text(self):
        done = run_example("--when", "2003-10-17T12:30:30")
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr.strip(),
                         "error: Mismatched datetime string: '2003-10-17T12:30:30'")


class OtherInterpreter(unittest.TestCase):
    def test_says_the_build_is_for_cpython_310(self):
        interpreter = pyenv_interpreter(11)
        if interpreter is None:
            self.skipTest("no CPython 3.11 here")
        done = run_example(interpreter=interpreter)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("this build of _qorv is for CPython 3.10", done.stderr)
        self.assertNotIn("Traceback", done.stderr)


if __name__ == "__main__":
    unittest.main()
