"""python -m qorv as a script runs it, each run a child interpreter: its CSV says what
qorv.sun_events and qorv.sun_position say, and bad input is one line and exit status 2."""
import csv
import datetime
import io
import math
import os
import subprocess
import sys
import unittest
import zoneinfo

import qorv
from test_readme_types import DOCUMENTS, blocks

DENVER = ["--latitude", "39.74", "--longitude", "-105.18"]


def run(*arguments):
    return subprocess.run([sys.executable, "-m", "qorv", *arguments], capture_output=True,
                          text=True, env=os.environ, timeout=120)


def table(done):
    return list(csv.DictReader(io.StringIO(done.stdout)))


class Events(unittest.TestCase):
    def test_a_year_of_local_days_in_a_zone(self):
        done = run("events", *DENVER, "--timezone", "America/Denver", "--start", "2024-01-01",
                   "--days", "365")
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = table(done)
        self.assertEqual(len(rows), 365)
        self.assertEqual(list(rows[0])[:3], ["date", "sunrise", "sunset"])
        days = [datetime.date(2024, 1, 1) + datetime.timedelta(days=d) for d in range(365)]
        want = qorv.sun_events(days, 39.74, -105.18, timezone="America/Denver")
        zone = zoneinfo.ZoneInfo("America/Denver")
        for i, row in enumerate(rows):
            self.assertEqual(row["date"], days[i].isoformat())
            for name in ("sunrise", "sunset", "civil_dawn", "nautical_dusk", "solar_noon"):
                when = datetime.datetime.fromisoformat(row[name])
                self.assertEqual(when.utcoffset(), zone.utcoffset(when.replace(tzinfo=None)))
                self.assertEqual(when.timestamp(), math.floor(getattr(want, name)[i]))
            self.assertAlmostEqual(float(row["day_length"]), want.day_length[i], delta=0.05)
        # Daylight saving time from 2024-03-10: the offset the times carry changes.
        self.assertTrue(rows[68]["sunrise"].endswith("-07:00"))
        self.assertTrue(rows[69]["sunrise"].endswith("-06:00"))

    def test_polar_night_leaves_the_missing_events_empty(self):
        done = run("events", "--latitude", "78.2", "--longitude", "15.6", "--timezone", "1",
                   "--start", "2024-12-21")
        self.assertEqual(done.returncode, 0, done.stderr)
        [row] = table(done)
        self.assertEqual((row["sunrise"], row["sunset"], row["polar"]), ("", "", "-1"))
        self.assertEqual(row["day_length"], "0.0")
        self.assertTrue(row["solar_noon"].endswith("+01:00"))


class Position(unittest.TestCase):
    def test_a_day_in_ten_minute_steps(self):
        done = run("position", *DENVER, "--start", "2024-06-21T00:00Z",
                   "--end", "2024-06-22T00:00Z", "--step", "10min")
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = table(done)
        self.assertEqual(len(rows), 144)
        self.assertEqual(list(rows[0]), ["time", "zenith", "azimuth", "elevation"])
        self.assertEqual(rows[0]["time"], "2024-06-21T00:00:00+00:00")
        self.assertEqual(rows[-1]["time"], "2024-06-21T23:50:00+00:00")
        start = datetime.datetime(2024, 6, 21, tzinfo=datetime.timezone.utc).timestamp()
        want = qorv.sun_position([start + 600 * k for k in range(144)], 39.74, -105.18)
        for k, row in enumerate(rows):
            self.assertAlmostEqual(float(row["zenith"]), want.zenith[k], delta=1e-6)
            self.assertAlmostEqual(float(row["azimuth"]), want.azimuth[k], delta=1e-6)
            self.assertAlmostEqual(float(row["elevation"]), 90 - want.zenith[k], delta=1e-6)

    def test_times_written_in_the_zone_asked_for(self):
        done = run("position", *DENVER, "--start", "2024-06-21T06:00-06:00",
                   "--end", "2024-06-21T08:00-06:00", "--step", "1h",
                   "--timezone", "America/Denver")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual([row["time"] for row in table(done)],
                         ["2024-06-21T06:00:00-06:00", "2024-06-21T07:00:00-06:00"])


class PastedCommands(unittest.TestCase):
    def test_the_commands_of_the_readme_and_docs(self):
        """Each `python -m qorv` line of their sh blocks, as pasted: CSV with a header."""
        commands = [(os.path.basename(path), line) for path in DOCUMENTS
                    for block in blocks(path, "sh") for line in block.splitlines()
                    if line.startswith("python -m qorv ")]
        self.assertGreaterEqual(len(commands), 5)
        for path, line in commands:
            with self.subTest(path=path, command=line):
                done = run(*line.split()[3:])
                self.assertEqual(done.returncode, 0, done.stderr)
                rows = table(done)
                self.assertGreater(len(rows), 0)
                self.assertIn(list(rows[0])[0], ("date", "time"))


class Usage(unittest.TestCase):
    def test_help_shows_an_example(self):
        for command, example in (("events", "python -m qorv events --latitude 39.74"),
                                 ("position", "python -m qorv position --latitude 39.74")):
            with self.subTest(command):
                done = run(command, "--help")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(example, done.stdout)

    def test_bad_input_is_one_line_and_status_2(self):
        cases = [
            ("no subcommand", [], "error: python -m qorv: the following arguments are required"),
            ("a missing option", ["events", "--longitude", "0", "--start", "2024-01-01"],
             "error: python -m qorv events: the following arguments are required: --latitude"),
            ("a latitude out of range", ["events", "--latitude", "95", "--longitude", "0",
                                         "--start", "2024-01-01"],
             "error: latitude[0]: Latitude Not in valid range: -90 to 90 degrees, 95.000000"),
            ("an unknown zone", ["events", *DENVER, "--start", "2024-01-01", "--timezone",
                                 "Mars/Olympus_Mons"],
             "error: --timezone: no time zone named 'Mars/Olympus_Mons'"),
            ("not a date", ["events", *DENVER, "--start", "2024-02-30"],
             "error: --start: not a date of the form YYYY-MM-DD: '2024-02-30'"),
            ("an instant without offset", ["position", *DENVER, "--start", "2024-06-21T00:00",
                                           "--end", "2024-06-22T00:00Z"],
             "error: --start: '2024-06-21T00:00' has no offset"),
            ("a step of nothing", ["position", *DENVER, "--start", "2024-06-21T00:00Z",
                                   "--end", "2024-06-22T00:00Z", "--step", "0min"],
             "error: --step: not a positive step"),
            ("a number that is none", ["events", "--latitude", "north", "--longitude", "0",
                                       "--start", "2024-01-01"],
             "error: python -m qorv events: argument --latitude: invalid float value"),
        ]
        for label, arguments, message in cases:
            with self.subTest(label):
                done = run(*arguments)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertTrue(done.stderr.startswith(message), done.stderr)


if __name__ == "__main__":
    unittest.main()
