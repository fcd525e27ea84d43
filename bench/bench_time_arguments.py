"""The cost of qorv.sun_position's times given as numpy datetime64[ns], as an aware pandas
DatetimeIndex, and as a Series of it, next to the same instants as float64 seconds, in one
run, interleaved; and of qorv.estimate_delta_t, a few ns a point, where the conversion itself
shows (CPython 3.11 with Debian's numpy and pandas):

    PYTHONPATH=build-3.11/python /usr/bin/python3 bench/bench_time_arguments.py [--points N]

The points are a year of minutes (527040) at one site, delta_t given, one thread; each figure
is the best of a few repeats, with the ratio to float64 seconds.
"""
import argparse
import time

import numpy
import pandas

import qorv


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start



def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--points", type=int, default=527040)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()
    index = pandas.date_range("2024-01-01", periods=args.points, freq="min",
                              tz="America/Denver")
    forms = {
        "float64 seconds": index.asi8 / 1e9,
        "datetime64[ns]": index.tz_convert(None).to_numpy(),
        "DatetimeIndex (aware)": index,
        "Series (aware)": pandas.Series(index),
    }

    calls = {
        "sun_position": lambda times: qorv.sun_position(
            times, 39.74, -105.18, delta_t=69.0, threads=1, columns=("zenith",)),
        "estimate_delta_t": qorv.estimate_delta_t,
    }
    for name, call in calls.items():
        # Interleaved: each round times every form once, so that a change of load touches all.
        seconds = {label: float("inf") for label in forms}
        for _ in range(args.repeats):
            for label, times in forms.items():
                seconds[label] = min(seconds[label], timed(lambda: call(times)))
        base = seconds["float64 seconds"]
        print(f"{name}, {args.points} points:")
        for label, taken in seconds.items():
            print(f"  {label:24} {taken * 1e3:8.2f} ms  {taken / args.points * 1e9:6.1f} "
                  f"ns/point  x{taken / base:.2f}")


if __name__ == "__main__":
    main()
