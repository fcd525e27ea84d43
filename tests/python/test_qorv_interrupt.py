"""Ctrl-C during a long qorv call (sun_position, sun_events): KeyboardInterrupt soon after,
and no thread left behind. Each run is a child interpreter, which sends itself SIGINT while
the call is computing."""
import os
import subprocess
import sys
import unittest

PROGRAM = """
import datetime, os, signal, sys, threading, time
import qorv

points = 20_000_000
times = memoryview(bytes(8 * points)).cast("d")  # 1970-01-01 00:00 UTC, every point
days = ["2024-06-21"] * 2_000_000
latitudes = memoryview(bytes(8 * len(days))).cast("d")
calls = {
    "sun_position": lambda: qorv.sun_position(times, 40.0, -105.0, threads=int(sys.argv[1])),
    "sun_events": lambda: qorv.sun_events(days, latitudes, -105.0, threads=int(sys.argv[1])),
    # each date's midnight asked of the zone (about a second for these), then the search
    "sun_events in a zone": lambda: qorv.sun_events(
        zone_days, 40.0, -105.0, timezone="America/Denver", threads=int(sys.argv[1])),
}
zone_days = ([datetime.date(1900, 1, 1) + datetime.timedelta(days=d) for d in range(1_000_000)]
             if sys.argv[2] == "sun_events in a zone" else [])
sent = []

def interrupt():
    time.sleep(0.3)
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)

sender = threading.Thread(target=interrupt)
sender.start()
try:
    calls[sys.argv[2]]()
    print("finished")
except KeyboardInterrupt:
    late = time.monotonic() - sent[0]
    sender.join()
    print("interrupted", late < 5.0, len(os.listdir("/proc/self/task")))
"""


class CtrlC(unittest.TestCase):
    def test_interrupts_and_joins_its_threads(self):
        calls = ("sun_position", "sun_events", "sun_events in a zone")
        for function, threads in [(f, t) for f in calls for t in (1, 2)]:
            with self.subTest(function, threads=threads):
                done = subprocess.run([sys.executable, "-c", PROGRAM, str(threads), function],
                                      capture_output=True, text=True, env=os.environ,
                                      timeout=600)
                self.assertEqual(done.returncode, 0, done.stderr)
                # Interrupted well before the call could end, one thread left: the main one.
                self.assertEqual(done.stdout.split(), ["interrupted", "True", "1"])


if __name__ == "__main__":
    unittest.main()
