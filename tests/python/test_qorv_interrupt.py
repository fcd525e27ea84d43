"""Ctrl-C during a long qorv call: KeyboardInterrupt soon after, and no thread left behind.
Each run is a child interpreter, which sends itself SIGINT while the call is computing."""
import os
import subprocess
import sys
import unittest

PROGRAM = """
import os, signal, sys, threading, time
import qorv

threads, delay, points, sites = (int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]),
                                 int(sys.argv[4]))
times = memoryview(bytes(8 * (points // sites))).cast("d")  # 1970-01-01 00:00 UTC
latitude = memoryview(bytes(8 * sites)).cast("d") if sites > 1 else 40.0
sent = []

def interrupt():
    time.sleep(delay)
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)

sender = threading.Thread(target=interrupt)
try:
    sender.start()
    columns = qorv.SunPosition._fields[:5] + qorv.SunPosition._fields[6:]
    if sites > 1:
        qorv.sun_position_grid(times, latitude, -105.0, threads=threads, columns=columns)
    else:
        qorv.sun_position(times, 40.0, -105.0, threads=threads, columns=columns)
    print("finished")
except KeyboardInterrupt:
    late = time.monotonic() - sent[0]
    sender.join()
    print("interrupted", late < 2.0, len(os.listdir("/proc/self/task")))
"""


class CtrlC(unittest.TestCase):
    def test_interrupts_and_joins_its_threads(self):
        # While computing, and while the nine output columns of 6e7 points (4 GB) are being
        # allocated and first written; a grid of sites x instants too, and many sites at one
        # instant.
        for threads, delay, points, sites in [
                (1, 0.3, 20_000_000, 1), (2, 0.3, 20_000_000, 1), (2, 0.0, 60_000_000, 1),
                (1, 0.001, 60_000_000, 1), (2, 0.01, 60_000_000, 1),
                (2, 0.01, 60_000_000, 30_000), (1, 0.2, 60_000_000, 30_000),
                (2, 0.05, 20_000_000, 20_000_000)]:
            with self.subTest(threads=threads, delay=delay, points=points, sites=sites):
                done = subprocess.run([sys.executable, "-c", PROGRAM, str(threads), str(delay),
                                       str(points), str(sites)],
                                      capture_output=True, text=True, env=os.environ,
                                      timeout=600)
                self.assertEqual(done.returncode, 0, done.stderr)
                # Interrupted well before the call could end, one thread left: the main one.
                self.assertEqual(done.stdout.split(), ["interrupted", "True", "1"])


if __name__ == "__main__":
    unittest.main()
