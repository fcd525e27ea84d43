"""examples/grid_to_zarr.py in a child interpreter on small grids: the store read back is the
bits of one sun_position_grid call, on the threaded scheduler and on worker processes of which
one is killed midway (Dask computes its lost chunks again); refusals are one line and status 2."""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import numpy
import xarray

import qorv

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                       "grid_to_zarr.py")
CHUNK_FILE = re.compile(r"^\d+\.\d+\.\d+$")


def children(pid):
    """Every process below pid."""
    found = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/children", encoding="ascii") as listed:
                direct = [int(child) for child in listed.read().split()]
        except FileNotFoundError:
            continue
        for child in direct:
            found += [child] + children(child)
    return found


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as text:
            return text.read().replace(b"\0", b" ").decode(errors="replace")
    except FileNotFoundError:
        return ""


class Stores(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.store = os.path.join(self.folder.name, "sun.zarr")

    def assert_one_calls_bits(self, resolution, start, days):
        """The store's zenith and azimuth are those of one call over its times and sites."""
        with xarray.open_zarr(self.store) as stored:
            latitudes = stored.latitude.values
            longitudes = stored.longitude.values
            times = stored.time.values
            self.assertEqual(stored.zenith.dtype, numpy.float32)
            self.assertEqual(stored.zenith.shape, (days * 96, round(180 / resolution),
                                                   round(360 / resolution)))
            self.assertEqual(str(times[0])[:10], start)
            want = qorv.sun_position_grid(times, numpy.repeat(latitudes, longitudes.size),
                                          numpy.tile(longitudes, latitudes.size),
                                          columns=("zenith", "azimuth"), dtype="float32")
            for name in ("zenith", "azimuth"):
                got = stored[name].values.reshape(times.size, -1)
                self.assertEqual(got.tobytes(), getattr(want, name).tobytes(), name)

    def test_threaded_scheduler(self):
        done = subprocess.run([sys.executable, EXAMPLE, self.store, "--resolution", "3",
                               "--days", "2", "--start", "2024-03-20", "--rows-per-chunk", "7"],
                              capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith("192 times x 60 x 120 sites = 1382400 points in "
                                               "9 chunks of "), done.stdout)
        self.assertIn("Completed", done.stdout)  # dask's own progress bar
        self.assert_one_calls_bits(3.0, "2024-03-20", 2)

    def test_a_worker_killed_midway(self):
        run = subprocess.Popen([sys.executable, EXAMPLE, self.store, "--resolution", "1",
                                "--days", "4", "--rows-per-chunk", "1", "--workers", "2"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        zenith = os.path.join(self.store, "zenith")
        written_at_kill = None
        deadline = time.monotonic() + 300
        while run.poll() is None and written_at_kill is None and time.monotonic() < deadline:
            written = (len([name for name in os.listdir(zenith) if CHUNK_FILE.match(name)])
                       if os.path.isdir(zenith) else 0)
            workers = [pid for pid in children(run.pid) if "spawn_main" in command_line(pid)]
            if written >= 3 and workers:
                os.kill(workers[0], signal.SIGKILL)
                written_at_kill = written
            time.sleep(0.002)
        out, err = run.communicate(timeout=600)
        self.assertEqual(run.returncode, 0, err)
        self.assertIn("Restarting worker", err)  # the nanny's, for the killed one
        self.assertIsNotNone(written_at_kill, "the run ended before a worker could be killed")
        self.assertLess(written_at_kill, 180, "the worker was killed after the last chunk")
        self.assertEqual(len([name for name in os.listdir(zenith) if CHUNK_FILE.match(name)]),
                         180)
        self.assert_one_calls_bits(1.0, "2024-06-21", 4)


class Refusals(unittest.TestCase):
    def test_one_line_and_status_2(self):
        with tempfile.TemporaryDirectory() as folder:
            store = os.path.join(folder, "new.zarr")
            for arguments, message in [
                    (["--workers", "0"], "argument --workers: not a count of one or more: '0'"),
                    (["--days", "-1"], "argument --days: not a count of one or more: '-1'"),
                    (["--rows-per-chunk", "x"],
                     "argument --rows-per-chunk: not a count of one or more: 'x'"),
                    (["--resolution", "0.7"],
                     "argument --resolution: not degrees that divide 180: '0.7'"),
                    ([], None)]:
                if message is None:  # an existing store
                    os.mkdir(store)
                    message = f"{store} exists: give --overwrite to replace it"
                with self.subTest(message=message):
                    done = subprocess.run([sys.executable, EXAMPLE, store] + arguments,
                                          capture_output=True, text=True, timeout=60)
                    self.assertEqual(done.returncode, 2, done.stderr)
                    self.assertEqual(done.stdout, "")
                    self.assertEqual(done.stderr, f"error: {message}\n")
            self.assertEqual(os.listdir(store), [])


if __name__ == "__main__":
    unittest.main()
