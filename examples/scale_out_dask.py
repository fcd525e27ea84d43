"""The qorv functions on a Dask cluster: a LocalCluster of worker processes, one thread each,
stands for the workers of a real one. A Dask DataFrame of points (time, lat, lon) gets the
sun's zenith and azimuth through map_partitions, and a grid of the same instants x sites splits
over its instants (a Dask array of times through map_blocks). Put back together, both must be
the same bits as one call.

Needs dask and distributed with pandas and numpy (Debian's python3-dask, python3-distributed):

    PYTHONPATH=build-3.11/python /usr/bin/python3 examples/scale_out_dask.py [--sites 20] [--days 30]
"""
import argparse
import sys

# dask and distributed take seconds to import: the arguments are read first (main), so that a
# bad flag or --help answers at once.
import numpy
import pandas

try:
    import qorv
except ImportError as error:
    sys.exit(f"error: qorv is not built for this interpreter ({error})")

EPOCH = pandas.Timestamp("1970-01-01", tz="UTC")


class Parser(argparse.ArgumentParser):
    """Bad input is one line on standard error and exit status 2 (a cluster of no workers
    would wait for one forever)."""

    def error(self, message):
        self.exit(2, f"error: {message}\n")


def positive(text):
    """A count of one or more."""
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value < 1:
        raise argparse.ArgumentTypeError(f"not a count of one or more: {text!r}")
    return value


def parse_arguments(argv):
    parser = Parser(description=" ".join(__doc__.split("\n\n")[0].split()))
    parser.add_argument("--sites", type=positive, default=20,
                        help="sites (default: %(default)s)")
    parser.add_argument("--days", type=positive, default=30,
                        help="days of 10-minute steps from 2024-01-01 UTC (default: %(default)s)")
    parser.add_argument("--workers", type=positive, default=2,
                        help="worker processes (default: %(default)s)")
    parser.add_argument("--partitions", type=positive, default=8,
                        help="partitions of the points (default: %(default)s)")
    return parser.parse_args(argv)


def points(sites, days):
    """One row per (time, site): tz-aware times, and the site's latitude and longitude."""
    times = pandas.date_range("2024-01-01", periods=days * 144, freq="10min", tz="UTC")
    latitude = numpy.linspace(-57.0, 57.0, sites)
    longitude = numpy.linspace(-170.0, 170.0, sites)
    return pandas.DataFrame({
        "time": numpy.tile(times, sites),
        "lat": numpy.repeat(latitude, times.size),
        "lon": numpy.repeat(longitude, times.size)})


def with_sun(frame):
    """A partition with its zenith and azimuth, on one thread: the workers are the
    parallelism."""
    seconds = ((frame["time"] - EPOCH) / pandas.Timedelta("1s")).to_numpy()
    sun = qorv.sun_position(seconds, frame["lat"].to_numpy(), frame["lon"].to_numpy(), threads=1)
    return frame.assign(zenith=sun.zenith, azimuth=sun.azimuth)  # numpy arrays, no copy


def zenith_rows(times, latitude, longitude):
    """The grid's rows of a block of instants, at every site, on one thread."""
    return qorv.sun_position_grid(times, latitude, longitude, columns=("zenith",),
                                  threads=1).zenith


def main(argv=None):
    args = parse_arguments(argv)
    try:
        import dask.array
        import dask.dataframe
        import distributed
    except ImportError as error:
        sys.exit(f"error: this example needs dask and distributed ({error})")
    frame = points(args.sites, args.days)
    with distributed.LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                  processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        spread = dask.dataframe.from_pandas(frame, npartitions=args.partitions)
        computed = spread.map_partitions(with_sun).compute()
        # The grid: instants x sites, split into blocks of instants.
        seconds = ((frame["time"].iloc[:args.days * 144] - EPOCH)
                   / pandas.Timedelta("1s")).to_numpy()
        latitude = frame["lat"].to_numpy()[::args.days * 144]
        longitude = frame["lon"].to_numpy()[::args.days * 144]
        blocks = dask.array.from_array(seconds, chunks=-(-seconds.size // args.partitions))
        grid = blocks.map_blocks(zenith_rows, latitude, longitude, new_axis=1,
                                 chunks=(blocks.chunks[0], (latitude.size,)),
                                 dtype="d").compute()

    whole = with_sun(frame)
    whole_grid = zenith_rows(seconds, latitude, longitude)
    print(f"{args.sites} sites x {args.days * 144} times = {len(frame)} points in "
          f"{args.partitions} partitions on {args.workers} worker processes")
    different = [name for name in ("zenith", "azimuth")
                 if computed[name].to_numpy().tobytes() != whole[name].to_numpy().tobytes()]
    if grid.shape != whole_grid.shape or grid.tobytes() != whole_grid.tobytes():
        different.append("the grid's zenith")
    if different:
        print(f"results that differ from one call: {', '.join(different)}")
        return 1
    print(f"zenith, azimuth, and the grid's zenith ({grid.shape[0]} x {grid.shape[1]}): "
          "the same bits as one call")
    return 0


if __name__ == "__main__":
    sys.exit(main())
