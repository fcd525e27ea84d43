"""Ctrl-C during a long qorv call (sun_position, sun_position_grid, sun_events and its grid,
while numpy's and pandas' columns are read, a result's to_pandas() and to_xarray()):
KeyboardInterrupt soon after, and no thread left behind. Each case is a child interpreter that
makes the call once to completion, then again with a timer whose signal raises
KeyboardInterrupt, as Ctrl-C does. How late the interrupt may come is a share of the whole
call's time in that same child, so that the bound is about qorv, not about how busy the host
is."""
import importlib.util
import os
import subprocess
import sys
import unittest

PROGRAM = """
import datetime, os, signal, sys, time
import qorv

function, threads = sys.argv[1], int(sys.argv[2])
delay, points, sites = float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
every_column = qorv.SunPosition._fields[:5] + qorv.SunPosition._fields[6:]
zeros = lambda count: memoryview(bytes(8 * count)).cast("d")  # 1970-01-01 00:00 UTC, or 0 deg
calls = {
    "sun_position": lambda: qorv.sun_position(
        zeros(points), 40.0, -105.0, threads=threads, columns=every_column),
    # while the list of datetimes is read, each asked for its offset (about half a second a
    # million), then the run
    "sun_position of datetimes": lambda: qorv.sun_position(
        aware, 40.0, -105.0, threads=threads, columns=("zenith",)),
    "sun_position_grid": lambda: qorv.sun_position_grid(
        zeros(points // sites), zeros(sites), -105.0, threads=threads, columns=every_column),
    "sun_events": lambda: qorv.sun_events(
        ["2024-06-21"], zeros(points), -105.0, threads=threads),
    "sun_events_grid": lambda: qorv.sun_events_grid(
        ["2024-06-21"] * (points // sites), zeros(sites), -105.0,
        timezone=["UTC", -7.0] * (sites // 2), threads=threads),
    # each date's midnight asked of the zone, then the search; the dates are not consecutive,
    # so that no midnight is the one before plus a day
    "sun_events in a zone": lambda: qorv.sun_events(
        zone_days, 90.0, -105.0, timezone="America/Denver", threads=threads),
    # the frames of a result made before: the index, then each column, none row by row
    "to_pandas": lambda: made.to_pandas(),
    "to_pandas of datetime64": lambda: made.to_pandas(),
    "to_xarray": lambda: made.to_xarray(),
    "to_pandas of events": lambda: made.to_pandas(),
}
if function.startswith("to_"):
    import numpy
    instants = (numpy.zeros(points // sites, "M8[ns]") if function.endswith("datetime64")
                else zeros(points // sites))
    made = (qorv.sun_position_grid(instants, zeros(sites), -105.0, threads=threads)
            if function == "to_xarray" else
            qorv.sun_events(["2024-06-21"], numpy.linspace(-60.0, 60.0, points), -105.0,
                            timezone="America/Denver", threads=threads)
            if function.endswith("events") else qorv.sun_position(instants, 40.0, -105.0))
if function.startswith("reading "):  # numpy's and pandas' columns, converted as they are read
    import numpy, pandas
    # Every point is refused at once (latitude 95), so that the call is its reading alone.
    seconds = numpy.arange(points, dtype=numpy.int64)
    calls.update({
        "reading datetime64[ns]": lambda: qorv.sun_position(
            nanoseconds, 95.0, 0.0, threads=threads, columns=("zenith",)),
        "reading datetime64[M]": lambda: qorv.sun_position(
            months, 95.0, 0.0, threads=threads, columns=("zenith",)),
        "reading a tz-aware DatetimeIndex": lambda: qorv.sun_position(
            index, 95.0, 0.0, threads=threads, columns=("zenith",)),
        "reading a tz-aware Series": lambda: qorv.sun_position(
            series, 95.0, 0.0, threads=threads, columns=("zenith",)),
        "reading a float32 latitude": lambda: qorv.sun_position(
            [0.0], latitudes, 0.0, threads=threads, columns=("zenith",)),
        "reading datetime64[D] dates": lambda: qorv.sun_rise_transit_set(
            days, 95.0, 0.0, threads=threads),
        # the estimate is no search: reading and computing alike
        "reading times for estimate_delta_t": lambda: qorv.estimate_delta_t(nanoseconds),
    })
    nanoseconds = (seconds * 10**9).view("M8[ns]")
    months = (seconds % 10000).view("M8[M]")
    index = pandas.DatetimeIndex(nanoseconds, tz="UTC").tz_convert("America/Denver")
    series = pandas.Series(index)
    latitudes = numpy.full(points, 95.0, numpy.float32)
    days = (seconds % 100000).view("M8[D]")
epoch = datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone.utc)
aware = ([epoch + datetime.timedelta(seconds=s) for s in range(points)]
         if function == "sun_position of datetimes" else [])
zone_days = ([datetime.date(1900, 1, 1) + datetime.timedelta(days=(d * 7919) % 70000)
              for d in range(points)] if function == "sun_events in a zone" else [])

def call():
    try:
        calls[function]()
    except ValueError:  # the points refused once read
        pass

started = time.monotonic()
call()
whole = time.monotonic() - started

def interrupt(signum, frame):
    raise KeyboardInterrupt

signal.signal(signal.SIGALRM, interrupt)
try:
    fired = time.monotonic() + delay
    signal.setitimer(signal.ITIMER_REAL, delay)
    call()
    print("finished", whole)
except KeyboardInterrupt:
    print("interrupted", whole, time.monotonic() - fired, len(os.listdir("/proc/self/task")))
"""

HAVE_PANDAS = importlib.util.find_spec("pandas") is not None
# Under the sanitizers every point costs several times more: the sizes are a quarter.
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")
SCALE = 4 if SANITIZED else 1


class CtrlC(unittest.TestCase):
    def test_interrupts_and_joins_its_threads(self):
        # While computing, while a list of datetimes is read, and while the nine output
        # columns of 6e7 points (4 GB) are being allocated and first written; a grid of
        # instants x sites too, and many sites at one instant; in a zone, while each date's
        # midnight is asked of it (about a second for a million dates, before a search that is
        # shortest at the pole).
        for function, threads, delay, points, sites in [
                ("sun_position", 1, 0.3, 5_000_000, 1), ("sun_position", 2, 0.3, 5_000_000, 1),
                ("sun_position", 2, 0.0, 8_000_000, 1), ("sun_position", 1, 0.001, 8_000_000, 1),
                ("sun_position", 2, 0.01, 8_000_000, 1),
                ("sun_position of datetimes", 2, 0.1, 2_000_000, 1),
                ("sun_position_grid", 2, 0.0, 60_000_000, 30_000),
                ("sun_position_grid", 2, 0.01, 60_000_000, 30_000),
                ("sun_position_grid", 1, 0.2, 60_000_000, 30_000),
                ("sun_position_grid", 2, 0.05, 20_000_000, 20_000_000),
                ("sun_events", 1, 0.3, 300_000, 1), ("sun_events", 2, 0.3, 300_000, 1),
                ("sun_events_grid", 2, 0.3, 300_000, 300),
                ("sun_events in a zone", 1, 0.1, 1_000_000, 1),
                ("sun_events in a zone", 2, 0.1, 1_000_000, 1)]:
            self.check(function, threads, delay, points, sites)

    @unittest.skipUnless(HAVE_PANDAS, "needs numpy and pandas")
    def test_readers_of_numpy_and_pandas(self):
        # Every point refused at once, so that each call is its reading alone.
        for function in ["reading datetime64[ns]", "reading datetime64[M]",
                         "reading a tz-aware DatetimeIndex", "reading a tz-aware Series",
                         "reading a float32 latitude", "reading datetime64[D] dates",
                         "reading times for estimate_delta_t"]:
            self.check(function, 2, 0.05, 20_000_000, 1)

    @unittest.skipUnless(importlib.util.find_spec("pandas") and importlib.util.find_spec("xarray"),
                         "needs pandas and xarray")
    def test_frames_of_ten_million_rows(self):
        # to_pandas() while its index is made (from seconds, and from datetime64) and while
        # its five columns are copied; to_xarray() of a grid of 1.5e7 points, 5e6 instants;
        # the event instants of 1e6 sites as Timestamps in their zone.
        for function, delay, points, sites in [
                ("to_pandas", 0.05, 10_000_000, 1), ("to_pandas", 0.2, 10_000_000, 1),
                ("to_pandas of datetime64", 0.05, 10_000_000, 1),
                ("to_pandas of datetime64", 0.15, 10_000_000, 1),
                ("to_xarray", 0.05, 15_000_000, 3), ("to_pandas of events", 0.05, 1_000_000, 1)]:
            self.check(function, 2, delay, points, sites)

    def check(self, function, threads, delay, points, sites):
        points //= SCALE
        sites = min(sites, points)
        with self.subTest(function, threads=threads, delay=delay, points=points, sites=sites):
            done = subprocess.run([sys.executable, "-c", PROGRAM, function, str(threads),
                                   str(max(delay, 1e-6)), str(points), str(sites)],
                                  capture_output=True, text=True, env=os.environ, timeout=900)
            self.assertEqual(done.returncode, 0, done.stderr)
            outcome, whole, *interrupted = done.stdout.split()
            self.assertEqual(outcome, "interrupted", f"the call took {whole} s in all")
            late, threads_left = float(interrupted[0]), int(interrupted[1])
            # Within a tenth of the whole call, with one thread left: the main one.
            self.assertLess(late, float(whole) / 10, f"the call took {whole} s in all")
            self.assertEqual(threads_left, 1)


if __name__ == "__main__":
    unittest.main()
