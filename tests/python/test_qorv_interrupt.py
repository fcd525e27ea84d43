"""Ctrl-C during a long qorv call (sun_position, sun_position_grid, sun_events):
KeyboardInterrupt soon after, and no thread left behind. Each run is a child interpreter, which
sends itself SIGINT while the call is computing."""
import os
import subprocess
import sys
import unittest

PROGRAM = """
import datetime, os, signal, sys, threading, time
import qorv

function, threads = sys.argv[1], int(sys.argv[2])
delay, points, sites = float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
every_column = qorv.SunPosition._fields[:5] + qorv.SunPosition._fields[6:]
zeros = lambda count: memoryview(bytes(8 * count)).cast("d")  # 1970-01-01 00:00 UTC, or 0 deg
calls = {
    "sun_position": lambda: qorv.sun_position(
        zeros(points), 40.0, -105.0, threads=threads, columns=every_column),
    "sun_position_grid": lambda: qorv.sun_position_grid(
        zeros(points // sites), zeros(sites), -105.0, threads=threads, columns=every_column),
    "sun_events": lambda: qorv.sun_events(
        ["2024-06-21"], zeros(points), -105.0, threads=threads),
    # each date's midnight asked of the zone (about a second for a million), then the search
    "sun_events in a zone": lambda: qorv.sun_events(
        zone_days, 40.0, -105.0, timezone="America/Denver", threads=threads),
}
zone_days = ([datetime.date(1900, 1, 1) + datetime.timedelta(days=d) for d in range(points)]
             if function == "sun_events in a zone" else [])
sent = []

def interrupt():
    time.sleep(delay)
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)

sender = threading.Thread(target=interrupt)
try:
    sender.start()
    calls[function]()
    print("finished")
except KeyboardInterrupt:
    late = time.monotonic() - sent[0]
    sender.join()
    print("interrupted", late < 2.0, len(os.listdir("/proc/self/task")))
"""


class CtrlC(unittest.TestCase):
    def test_interrupts_and_joins_its_threads(self):
        # While computing, and while the nine output columns of 6e7 points (4 GB) are being
        # allocated and first written; a grid of instants x sites too, and many sites at one
        # instant.
        for function, threads, delay, points, sites in [
                ("sun_position", 1, 0.3, 20_000_000, 1), ("sun_position", 2, 0.3, 20_000_000, 1),
                ("sun_position", 2, 0.0, 60_000_000, 1), ("sun_position", 1, 0.001, 60_000_000, 1),
                ("sun_position", 2, 0.01, 60_000_000, 1),
                ("sun_position_grid", 2, 0.01, 60_000_000, 30_000),
                ("sun_position_grid", 1, 0.2, 60_000_000, 30_000),
                ("sun_position_grid", 2, 0.05, 20_000_000, 20_000_000),
                ("sun_events", 1, 0.3, 2_000_000, 1), ("sun_events", 2, 0.3, 2_000_000, 1),
                ("sun_events in a zone", 1, 0.3, 1_000_000, 1),
                ("sun_events in a zone", 2, 0.3, 1_000_000, 1)]:
            with self.subTest(function, threads=threads, delay=delay, points=points, sites=sites):
                done = subprocess.run([sys.executable, "-c", PROGRAM, function, str(threads),
                                       str(delay), str(points), str(sites)],
                                      capture_output=True, text=True, env=os.environ,
                                      timeout=600)
                self.assertEqual(done.returncode, 0, done.stderr)
                # Interrupted well before the call could end, one thread left: the main one.
                self.assertEqual(done.stdout.split(), ["interrupted", "True", "1"])


if __name__ == "__main__":
    unittest.main()
