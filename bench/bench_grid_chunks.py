"""A grid larger than memory, walked in chunks of sites: 10**5 sites x the 8760 hours of 2024,
zenith and azimuth, each chunk stored into float32 arrays of the caller's (as a store's writer
would take them). Each way in a child process of its own, for its seconds and peak resident
size, in one run, with the ratio of each to the first:

    PYTHONPATH=build-3.11/python /usr/bin/python3 bench/bench_grid_chunks.py [--sites 100000] [--threads 4]

- by hand, float64: sun_position_grid over each 1000 sites, copied into the float32 arrays;
- by hand, out=: the same calls with dtype='float32' into the arrays themselves (nothing
  allocated, nothing copied);
- sun_position_grid_chunks, float32: the walk (the instants' halves made once), each chunk's
  columns stored into the arrays.
"""
import argparse
import json
import subprocess
import sys

CHILD = r"""
import json, resource, sys, time
import numpy
import qorv
way, sites, threads, per_chunk = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), 1000
hours = numpy.arange(8760) * 3600.0 + 1704067200.0 + 1800.0
latitudes = numpy.linspace(-60.0, 70.0, sites)
longitudes = numpy.linspace(-180.0, 180.0, sites, endpoint=False)
zenith = numpy.empty((hours.size, per_chunk), dtype=numpy.float32)
azimuth = numpy.empty_like(zenith)
columns = ("zenith", "azimuth")
began = time.perf_counter()
if way == "sun_position_grid_chunks, float32":
    for chunk, part in qorv.sun_position_grid_chunks(hours, latitudes, longitudes,
                                                     sites_per_chunk=per_chunk,
                                                     columns=columns, dtype="float32",
                                                     threads=threads):
        width = chunk.stop - chunk.start
        zenith[:, :width], azimuth[:, :width] = part.zenith, part.azimuth
        del part
else:
    for first in range(0, sites, per_chunk):
        at = slice(first, min(sites, first + per_chunk))
        width = at.stop - at.start
        if way == "by hand, float64":
            part = qorv.sun_position_grid(hours, latitudes[at], longitudes[at], columns=columns,
                                          threads=threads)
            zenith[:, :width], azimuth[:, :width] = part.zenith, part.azimuth
            del part
        else:
            qorv.sun_position_grid(hours, latitudes[at], longitudes[at], threads=threads,
                                   out={"zenith": zenith[:, :width] if width == per_chunk
                                        else numpy.empty((hours.size, width), numpy.float32),
                                        "azimuth": azimuth[:, :width] if width == per_chunk
                                        else numpy.empty((hours.size, width), numpy.float32)})
seconds = time.perf_counter() - began
print(json.dumps([seconds, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024]))
"""

WAYS = ("by hand, float64", "by hand, out=", "sun_position_grid_chunks, float32")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sites", type=int, default=10**5)
    parser.add_argument("--threads", type=int, default=4)
    arguments = parser.parse_args()
    points = arguments.sites * 8760
    print(f"{arguments.sites} sites x 8760 hours = {points:.3g} points, zenith and azimuth, "
          f"{arguments.threads} threads")
    first = None
    for way in WAYS:
        done = subprocess.run([sys.executable, "-c", CHILD, way, str(arguments.sites),
                               str(arguments.threads)], capture_output=True, text=True,
                              check=True)
        seconds, peak = json.loads(done.stdout)
        first = first or seconds
        print(f"{way:36} {seconds:6.2f} s  {points / seconds / 1e6:6.1f} Mpoints/s  "
              f"peak {peak:5.0f} MiB  x{first / seconds:.2f}")


if __name__ == "__main__":
    main()
