"""Splits a large job over processes: several sites, a year of 10-minute steps each. Every worker
runs qorv.sun_position with threads=1 on its slice of the points; the slices' columns, put back
together, must be the same bits as those of one call over all the points. On one machine the
threads of a single call do the same work without pickling the columns; the processes stand for
the workers of a cluster.

    PYTHONPATH=build/python "$(scripts/python310.sh)" examples/scale_out.py [--sites 20] [--days 365]
"""
import argparse
import array
import concurrent.futures
import datetime
import os
import sys
import time

try:
    import qorv
except ImportError as error:
    sys.exit(f"error: qorv is not built for this interpreter ({error}): its builds are for "
             f"CPython 3.10 and 3.11, and this is {sys.implementation.name} "
             f"{sys.version.split()[0]} ({sys.executable}).")

START = int(datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone.utc).timestamp())
STEP = 600
# A south-facing panel tilted 30 degrees at every site: one number for every point.
PANEL = {"slope": 30.0, "azm_rotation": 0.0}


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sites", type=int, default=20, help="sites (default: %(default)s)")
    parser.add_argument("--days", type=int, default=365,
                        help="days of 10-minute steps from 2024-01-01 UTC at each site "
                             "(default: %(default)s)")
    parser.add_argument("--workers", type=int, default=len(os.sched_getaffinity(0)),
                        help="worker processes (default: the cores this process may use)")
    return parser.parse_args(argv)


def job(sites, days):
    """The points as flat columns: every site's times one after another, with the site's
    latitude, longitude and elevation repeated beside them."""
    steps = days * 86400 // STEP
    times = array.array("d", range(START, START + steps * STEP, STEP)) * sites
    latitude, longitude, elevation = array.array("d"), array.array("d"), array.array("d")
    for site in range(sites):
        latitude.extend([-57.0 + 114.0 * site / max(1, sites - 1)] * steps)
        longitude.extend([-170.0 + 340.0 * site / max(1, sites - 1)] * steps)
        elevation.extend([100.0 * site] * steps)
    return times, latitude, longitude, elevation


def positions(times, latitude, longitude, elevation):
    """One worker's slice, on one thread: the processes are the parallelism."""
    return qorv.sun_position(times, latitude, longitude, elevation=elevation, threads=1,
                             **PANEL)


def main(argv=None):
    args = parse_arguments(argv)
    columns = job(args.sites, args.days)
    count = len(columns[0])
    bounds = [count * worker // args.workers for worker in range(args.workers + 1)]
    slices = [[column[begin:end] for column in columns]
              for begin, end in zip(bounds, bounds[1:])]

    begin = time.perf_counter()
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.workers) as pool:
        pieces = list(pool.map(positions, *zip(*slices)))
    pooled = time.perf_counter() - begin

    begin = time.perf_counter()
    whole = qorv.sun_position(*columns[:3], elevation=columns[3], **PANEL)
    single = time.perf_counter() - begin

    print(f"{args.sites} sites x {count // args.sites} times = {count} points")
    print(f"{args.workers} worker processes, threads=1 each: {pooled:.2f} s")
    print(f"one call, threads=None:               {single:.2f} s")
    fields = [field for field in whole._fields if getattr(whole, field) is not None]
    different = [field for field in fields
                 if b"".join(getattr(piece, field).tobytes() for piece in pieces)
                 != getattr(whole, field).tobytes()]
    if different:
        print(f"columns that differ from one call: {', '.join(different)}")
        return 1
    print(f"{', '.join(fields)}: the same bits as one call")
    return 0


if __name__ == "__main__":
    sys.exit(main())
