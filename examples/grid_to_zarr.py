"""A global grid of the sun's position written to a zarr store through xarray, on Dask: float32
zenith and azimuth (degrees) of dims (time, latitude, longitude), each chunk a band of
latitudes computed by qorv into its own block (out=, nothing copied) and written as it is done.
The threaded scheduler by default; a distributed.LocalCluster of worker processes with
--workers N. Dask owns the scheduling, the retries of lost chunks and the progress bar.

Needs xarray, dask, distributed and zarr (Debian's python3-xarray, python3-dask,
python3-distributed, python3-zarr):

    PYTHONPATH=build-3.11/python /usr/bin/python3 examples/grid_to_zarr.py sun.zarr [--workers 4]
"""
import argparse
import os
import resource
import sys
import time

import numpy

try:
    import dask
    import dask.array
    import xarray
    import zarr  # noqa: F401 (to_zarr's, checked here to refuse at once)
except ImportError as error:
    sys.exit(f"error: this example needs xarray, dask and zarr ({error})")
try:
    import qorv
except ImportError as error:
    sys.exit(f"error: qorv is not built for this interpreter ({error})")

STEPS = {"1min": 60, "5min": 300, "10min": 600, "15min": 900, "30min": 1800, "1h": 3600}


class Parser(argparse.ArgumentParser):
    """Bad input is one line on standard error and exit status 2."""

    def error(self, message):
        self.exit(2, f"error: {message}\n")


def count(text):
    """A count of one or more."""
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value < 1:
        raise argparse.ArgumentTypeError(f"not a count of one or more: {text!r}")
    return value


def resolution(text):
    """Degrees that divide 180 into whole cells."""
    try:
        value = float(text)
    except ValueError:
        value = 0.0
    cells = 180.0 / value if value > 0 else 0.0
    if not (value > 0 and abs(cells - round(cells)) < 1e-9):
        raise argparse.ArgumentTypeError(f"not degrees that divide 180: {text!r}")
    return value


def parse_arguments(argv):
    parser = Parser(description=__doc__.splitlines()[0])
    parser.add_argument("store", help="the zarr store (a directory) to write")
    parser.add_argument("--overwrite", action="store_true", help="replace an existing store")
    parser.add_argument("--resolution", type=resolution, default=0.25,
                        help="grid cell, degrees (default: %(default)s: 1440 x 720 sites)")
    parser.add_argument("--start", default="2024-06-21",
                        help="first day, UTC (default: %(default)s)")
    parser.add_argument("--days", type=count, default=1, help="days (default: %(default)s)")
    parser.add_argument("--step", choices=sorted(STEPS, key=STEPS.get), default="15min",
                        help="time step (default: %(default)s)")
    parser.add_argument("--rows-per-chunk", type=count, default=8,
                        help="latitudes in each chunk (default: %(default)s)")
    parser.add_argument("--workers", type=count, default=None,
                        help="worker processes of a distributed.LocalCluster, one thread each "
                             "(default: the threaded scheduler on every core)")
    arguments = parser.parse_args(argv)
    if os.path.exists(arguments.store) and not arguments.overwrite:
        parser.error(f"{arguments.store} exists: give --overwrite to replace it")
    return arguments


def grid_axes(cell):
    """The cells' centres: latitudes north to south, longitudes west to east."""
    latitudes = numpy.linspace(90.0 - cell / 2, -90.0 + cell / 2, round(180.0 / cell))
    longitudes = numpy.linspace(-180.0 + cell / 2, 180.0 - cell / 2, round(360.0 / cell))
    return latitudes, longitudes


def band(latitudes, longitudes, times):
    """zenith and azimuth, float32, of shape (2, times, latitudes, longitudes): the band's
    sites row by row, on one thread (Dask's threads and workers are the parallelism)."""
    block = numpy.empty((2, times.size, latitudes.size, longitudes.size), dtype=numpy.float32)
    sites = latitudes.size * longitudes.size
    qorv.sun_position_grid(times, numpy.repeat(latitudes, longitudes.size),
                           numpy.tile(longitudes, latitudes.size), threads=1,
                           out={"zenith": block[0].reshape(times.size, sites),
                                "azimuth": block[1].reshape(times.size, sites)})
    return block


def dataset(arguments):
    """The grid as an xarray Dataset of Dask arrays, one block per band of latitudes."""
    latitudes, longitudes = grid_axes(arguments.resolution)
    start = numpy.datetime64(arguments.start, "s")
    step = STEPS[arguments.step]
    times = start + numpy.arange(0, arguments.days * 86400, step).astype("timedelta64[s]")
    seconds = (times - numpy.datetime64(0, "s")).astype(numpy.float64)
    rows = dask.array.from_array(latitudes, chunks=arguments.rows_per_chunk)
    blocks = dask.array.map_blocks(
        band, rows, longitudes=longitudes, times=seconds, new_axis=[0, 1, 3],
        chunks=((2,), (times.size,), rows.chunks[0], (longitudes.size,)),
        dtype=numpy.float32, meta=numpy.empty((0, 0, 0, 0), dtype=numpy.float32))
    dims = ("time", "latitude", "longitude")
    return xarray.Dataset(
        {"zenith": (dims, blocks[0], {"units": "degrees", "long_name": "topocentric zenith "
                                                                        "angle, refracted"}),
         "azimuth": (dims, blocks[1], {"units": "degrees", "long_name": "azimuth eastward "
                                                                          "from north"})},
        coords={"time": times.astype("datetime64[ns]"), "latitude": latitudes,
                "longitude": longitudes})


def peak_megabytes():
    """This process's peak resident size, MiB."""
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def write(grid, store, workers):
    """Writes the grid, showing Dask's progress bar; the seconds it took (a cluster's start
    left out) and the peak resident size of each worker (the process, for the threaded
    scheduler), MiB."""
    write_job = grid.to_zarr(store, mode="w", compute=False)
    if workers is None:
        from dask.diagnostics import ProgressBar

        began = time.monotonic()
        with ProgressBar():
            write_job.compute(scheduler="threads")
        return time.monotonic() - began, [peak_megabytes()]
    import distributed

    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        began = time.monotonic()
        future = client.compute(write_job)
        distributed.progress(future)
        future.result()
        return time.monotonic() - began, sorted(client.run(peak_megabytes).values())


def main(argv=None):
    arguments = parse_arguments(argv)
    grid = dataset(arguments)
    points = grid.zenith.size
    chunk = grid.zenith.data.chunksize
    chunk_bytes = 2 * chunk[0] * chunk[1] * chunk[2] * 4
    plural = "es" if arguments.workers and arguments.workers > 1 else ""
    where = (f"{arguments.workers} worker process{plural}" if arguments.workers
             else "the threaded scheduler")
    print(f"{grid.sizes['time']} times x {grid.sizes['latitude']} x "
          f"{grid.sizes['longitude']} sites = {points} points in "
          f"{grid.zenith.data.npartitions} chunks of {chunk_bytes / 2**20:.1f} MiB on {where}",
          flush=True)
    took, peaks = write(grid, arguments.store, arguments.workers)
    print(f"\nwrote {arguments.store} in {took:.2f} s: {points / took:.3g} points/s; peak "
          f"resident size {', '.join(f'{peak:.0f}' for peak in peaks)} MiB")


if __name__ == "__main__":
    main()
