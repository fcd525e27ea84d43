"""python -m qorv as a script runs it, each run a child interpreter: its CSV says what
qorv.sun_events and qorv.sun_position say, and bad input is one line and exit status 2."""
import csv
import datetime
import io
import math
import os
import pty
import subprocess
import sys
import tempfile
import threading
import unittest
import zoneinfo

import qorv
from test_readme_types import DOCUMENTS, blocks

DENVER = ["--latitude", "39.74", "--longitude", "-105.18"]
DAYS_FROM = ["events", *DENVER, "--start"]
SPAN = ["position", *DENVER, "--start", "2024-06-21T00:00Z", "--end", "2024-06-22T00:00Z"]


def run(*arguments):
    return subprocess.run([sys.executable, "-m", "qorv", *arguments], capture_output=True,
                          text=True, env=os.environ, timeout=120)


def table(done):
    return list(csv.DictReader(io.StringIO(done.stdout)))


def on_terminal(arguments, stdout=None):
    """Runs python -m qorv with its standard error, and its standard output unless stdout is
    given, on a new terminal; returns what the terminal showed once the child has ended."""
    primary, secondary = pty.openpty()
    try:
        with subprocess.Popen([sys.executable, "-m", "qorv", *arguments],
                              stdout=stdout if stdout is not None else secondary,
                              stderr=secondary) as child:
            os.close(secondary)
            shown = b""
            while True:
                try:
                    read = os.read(primary, 1 << 16)
                except OSError:  # the terminal closed with the child
                    break
                if not read:
                    break
                shown += read
            if child.wait(timeout=120) != 0:
                raise AssertionError(f"python -m qorv exited {child.returncode}: {shown!r}")
    finally:
        os.close(primary)
    return shown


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

    def test_spans_of_part_of_a_step(self):
        """Every step before --end: a last part of a step is a row, --end itself is not."""
        for label, end, step, want in [
                ("whole steps", "2024-06-21T02:00Z", "1h", ["00:00:00", "01:00:00"]),
                ("a step and a half", "2024-06-21T01:30Z", "1h", ["00:00:00", "01:00:00"]),
                ("half a step", "2024-06-21T00:00:30Z", "1min", ["00:00:00"]),
                ("tenths of a second", "2024-06-21T00:00:00.300Z", "0.1",
                 ["00:00:00", "00:00:00.100000", "00:00:00.200000"])]:
            with self.subTest(label):
                done = run("position", *DENVER, "--start", "2024-06-21T00:00Z", "--end", end,
                           "--step", step)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual([row["time"] for row in table(done)],
                                 [f"2024-06-21T{time}+00:00" for time in want])

    def test_instants_read_alike_by_every_interpreter(self):
        """One grammar of ISO 8601 for --start and --end, not the interpreter's own
        fromisoformat (3.10 refuses fractions that 3.11 reads): each start's first row."""
        for start, first in [
                ("2024-01-01T00:00:00.5Z", "2024-01-01T00:00:00.500000+00:00"),
                ("2024-01-01 00:00:00,25+00:00", "2024-01-01T00:00:00.250000+00:00"),
                ("2024-01-01T01:00:00.123456789+01:00", "2024-01-01T00:00:00.123457+00:00"),
                ("2024-01-01T00:00z", "2024-01-01T00:00:00+00:00"),
                ("2024-01-01T07:30+0730", "2024-01-01T00:00:00+00:00"),
                ("2023-12-31T19:00:00.000001-05", "2024-01-01T00:00:00.000001+00:00")]:
            with self.subTest(start):
                done = run("position", *DENVER, "--start", start,
                           "--end", "2024-01-01T00:00:01Z", "--step", "1h")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual([row["time"] for row in table(done)], [first])

    def test_times_written_in_the_zone_asked_for(self):
        done = run("position", *DENVER, "--start", "2024-06-21T06:00-06:00",
                   "--end", "2024-06-21T08:00-06:00", "--step", "1h",
                   "--timezone", "America/Denver")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual([row["time"] for row in table(done)],
                         ["2024-06-21T06:00:00-06:00", "2024-06-21T07:00:00-06:00"])


class Streaming(unittest.TestCase):
    def test_a_reader_that_stops_early_ends_a_century_of_seconds(self):
        """3e9 rows are never built: the first come at once, and | head ends it with status
        0 and nothing on standard error."""
        command = [sys.executable, "-m", "qorv", "position", *DENVER, "--start",
                   "2000-01-01T00:00Z", "--end", "2100-01-01T00:00Z", "--step", "1s"]
        with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True) as child:
            # A child that would build every row first writes none: it is stopped.
            stop = threading.Timer(60.0, child.kill)
            stop.start()
            try:
                lines = [child.stdout.readline() for _ in range(3)]
                child.stdout.close()
                self.assertEqual(child.wait(timeout=60), 0)
            finally:
                stop.cancel()
            self.assertEqual(child.stderr.read(), "")
        self.assertEqual(lines[0], "time,zenith,azimuth,elevation\n")
        self.assertTrue(lines[2].startswith("2000-01-01T00:00:01+00:00,"), lines[2])

    @unittest.skipIf("libasan" in os.environ.get("LD_PRELOAD", ""),
                     "the address sanitizer's quarantine holds on to freed memory")
    def test_memory_stays_that_of_a_chunk(self):
        """The peak resident size of 600,000 rows is that of 60 (as a whole, their times and
        columns alone would take 14 MB more)."""
        measure = ("import os, resource, sys\n"
                   "from qorv._command_line import main\n"
                   "sys.stdout = open(os.devnull, 'w')\n"
                   "status = main(sys.argv[1:])\n"
                   "print(status, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss,"
                   " file=sys.stderr)\n")
        peaks = []
        for end in ("2024-06-21T00:01Z", "2024-06-27T22:40Z"):
            done = subprocess.run([sys.executable, "-c", measure, "position", *DENVER,
                                   "--start", "2024-06-21T00:00Z", "--end", end,
                                   "--step", "1s"], capture_output=True, text=True,
                                  timeout=300)
            status, peak = done.stderr.split()
            self.assertEqual(status, "0", done.stderr)
            peaks.append(int(peak))
        self.assertLess(peaks[1] - peaks[0], 6 * 1024, peaks)  # kilobytes

    def test_progress_only_on_a_terminal(self):
        arguments = ["position", *DENVER, "--start", "2024-06-21T00:00Z", "--step", "1s",
                     "--end"]
        with tempfile.TemporaryFile() as out:
            shown = on_terminal([*arguments, "2024-06-21T19:26:40Z"], stdout=out)
            out.seek(0)
            rows = out.read().decode().splitlines()
        # Each instant once, in order, over more than one chunk.
        start = datetime.datetime(2024, 6, 21, tzinfo=datetime.timezone.utc)
        self.assertEqual([row.split(",")[0] for row in rows[1:]],
                         [(start + datetime.timedelta(seconds=k)).isoformat()
                          for k in range(70000)])
        self.assertIn(b"\rpython -m qorv: 65536 of 70000 rows (93%)", shown)
        self.assertIn(b"\rpython -m qorv: 70000 of 70000 rows (100%)", shown)
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown[-40:])
        piped = run(*arguments, "2024-06-21T19:26:40Z")
        self.assertEqual((piped.returncode, piped.stderr), (0, ""))

    def test_no_progress_among_rows_on_one_terminal(self):
        """Standard output and standard error on the same terminal: rows and nothing else."""
        shown = on_terminal(["position", *DENVER, "--start", "2024-06-21T00:00Z", "--end",
                             "2024-06-21T19:26:40Z", "--step", "1s"])
        lines = shown.decode().splitlines()
        self.assertEqual(len(lines), 70001)
        self.assertNotIn("python -m qorv:", shown.decode())
        self.assertTrue(all(line.startswith("2024-06-21T") for line in lines[1:]))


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

    def test_version(self):
        done = run("--version")
        self.assertEqual((done.returncode, done.stdout), (0, f"python -m qorv {qorv.__version__}\n"))

    def test_bad_input_is_one_line_naming_the_option_and_status_2(self):
        """Before any row is written, the span's last instant or date included. (A later
        option overrides an earlier one.)"""
        cases = [
            ("no subcommand", [], "error: python -m qorv: the following arguments are required"),
            ("a missing option", ["events", "--longitude", "0", "--start", "2024-01-01"],
             "error: python -m qorv events: the following arguments are required: --latitude"),
            ("a latitude out of range", ["events", "--latitude", "95", "--longitude", "0",
                                         "--start", "2024-01-01"],
             "error: --latitude: Latitude Not in valid range: -90 to 90 degrees, 95.000000"),
            ("a horizon out of range", [*DAYS_FROM, "2024-01-01", "--horizon", "100"],
             "error: --horizon: Horizon Not in valid range: -90 to 90 degrees, 100.000000"),
            ("a delta T out of range", [*SPAN, "--delta-t", "9000"],
             "error: --delta-t: Delta_t Not in valid range: -8000 to 8000 seconds, 9000.0"),
            ("hours beyond 18", [*SPAN, "--timezone", "30"],
             "error: --timezone: not hours east of UTC from -18 to 18: '30'"),
            ("hours that are no number", [*DAYS_FROM, "2024-01-01", "--timezone", "nan"],
             "error: --timezone: not hours east of UTC from -18 to 18: 'nan'"),
            ("an end before the start", [*SPAN, "--start", "2024-06-23T00:00Z"],
             "error: --end: '2024-06-22T00:00Z' is not after --start '2024-06-23T00:00Z'"),
            ("an end at the start", [*SPAN, "--end", "2024-06-21T00:00+00:00"],
             "error: --end: '2024-06-21T00:00+00:00' is not after --start"),
            ("an end beyond SPA's years", [*SPAN, "--end", "7000-01-01T00:00Z", "--step", "1d",
                                           "--delta-t", "69"],
             "error: --end: Year Not in valid range: -2000 to 6000, 6999"),
            ("a start whose delta T is estimated beyond SPA's",
             [*SPAN, "--start", "0100-06-21T00:00Z", "--step", "1d"],
             "error: --start: Delta_t Not in valid range: -8000 to 8000 seconds, "),
            ("a start beyond SPA's years", [*DAYS_FROM, "7000-01-01"],
             "error: --start: Year Not in valid range: -2000 to 6000, 7000"),
            ("days beyond SPA's years", [*DAYS_FROM, "5990-01-01", "--days", "5000",
                                         "--delta-t", "69"],
             "error: --days: Year Not in valid range: -2000 to 6000, 6003"),
            ("days past the last date", [*DAYS_FROM, "9999-12-31", "--days", "2"],
             "error: --days: 2 days from 9999-12-31 go past 9999-12-31"),
            ("millions of days", [*DAYS_FROM, "2024-01-01", "--days", "3000000"],
             "error: --days: 3000000 days from 2024-01-01 go past 9999-12-31"),
            ("a last date no tzinfo holds", [*DAYS_FROM, "9999-12-31"],
             "error: --start: Year Not in valid range: -2000 to 6000, 9999"),
            ("an unknown zone", ["events", *DENVER, "--start", "2024-01-01", "--timezone",
                                 "Mars/Olympus_Mons"],
             "error: --timezone: no time zone named 'Mars/Olympus_Mons'"),
            ("not a date", ["events", *DENVER, "--start", "2024-02-30"],
             "error: --start: not a date of the form YYYY-MM-DD: '2024-02-30'"),
            ("an instant without offset", ["position", *DENVER, "--start", "2024-06-21T00:00",
                                           "--end", "2024-06-22T00:00Z"],
             "error: --start: '2024-06-21T00:00' has no offset"),
            ("a step of nothing", [*SPAN, "--step", "0min"],
             "error: --step: not a step of a microsecond or more"),
            ("a denormal step", [*SPAN, "--step", "0." + "0" * 320 + "1"],
             "error: --step: not a step of a microsecond or more"),
            ("a step of more digits than a float holds", [*SPAN, "--step", "9" * 400],
             "error: --step: not a step of a microsecond or more"),
            ("a negative step", [*SPAN, "--step", "-1h"],
             "error: --step: not a step of a microsecond or more such as 30s, 10min, 1h or "
             "1d: '-1h'"),
            ("no days", [*DAYS_FROM, "2024-01-01", "--days", "0"],
             "error: --days: not a count of one or more days: 0"),
            ("a start that is year 0 in UTC", [*SPAN, "--start", "0001-01-01T00:00+14:00",
                                               "--end", "0001-01-02T00:00+14:00",
                                               "--delta-t", "0"],
             "error: --start: its row's time (-62135647200.0 s from 1970-01-01 UTC) is outside "
             "the years 1 to 9999"),
            ("a start that is year 0 in the zone written", [
                *SPAN, "--start", "0001-01-01T05:00Z", "--end", "0001-01-02T00:00Z",
                "--delta-t", "0", "--timezone", "-14"],
             "error: --start: its row's time"),
            ("events of year 0 in UTC", [*DAYS_FROM, "0001-01-01", "--timezone", "14",
                                         "--delta-t", "0"],
             "error: --start: its row's time"),
            ("a date-time of another form", [*SPAN, "--start", "20240621T0000Z"],
             "error: --start: not an ISO 8601 date-time such as 2024-06-21T00:00Z: "
             "'20240621T0000Z'"),
            ("a date of another form", [*DAYS_FROM, "2024-W01-1"],
             "error: --start: not a date of the form YYYY-MM-DD: '2024-W01-1'"),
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


class WriteErrors(unittest.TestCase):
    def test_an_output_that_cannot_be_written_is_one_line_and_status_1(self):
        """The output named, no traceback: a full device (a row or many chunks), a closed
        standard output."""
        day = [*SPAN, "--step", "1h"]
        week = [*SPAN, "--end", "2024-06-28T00:00Z", "--step", "1s"]
        cases = [
            ("a full device, one buffer", day, ">/dev/full",
             "error: standard output: No space left on device\n"),
            ("a full device, many chunks", week, ">/dev/full",
             "error: standard output: No space left on device\n"),
            ("closed", day, ">&-", "error: standard output: it is closed\n"),
        ]
        for label, arguments, redirection, message in cases:
            with self.subTest(label):
                done = subprocess.run(
                    ["sh", "-c", f'exec "$@" {redirection}', "sh", sys.executable, "-m", "qorv",
                     *arguments], capture_output=True, text=True, timeout=300)
                self.assertEqual((done.returncode, done.stderr), (1, message))


if __name__ == "__main__":
    unittest.main()
