"""Microseconds per point of qorv.pvlib.spa_python over the minutes of 2024 at one site, one
thread, the DataFrame included, next to qorv.sun_position on the same instants as float64
seconds in the same run (what the facade adds), and sun_rise_set_transit_spa over the same
timestamps:

    PYTHONPATH=build-3.11/python /usr/bin/python3 bench/bench_pvlib.py

The instants are a DatetimeIndex of the 527040 minutes of 2024, naive (UTC) and in
America/Denver, at Golden, Colorado. The ways take turns, in an order that
reverses from one repeat to the next, and each figure is the best of the repeats.
"""
import os
import time

import numpy
import pandas

import qorv
from qorv.pvlib import spa_python, sun_rise_set_transit_spa

SITE = {"latitude": 39.742476, "longitude": -105.1786, "altitude": 1830.14,
        "pressure": 82000.0, "temperature": 11.0}
MINUTES = pandas.date_range("2024-01-01", "2024-12-31 23:59", freq="min")
REPEATS = 7

# pvlib's numpy SPA takes about 1.7 us a point here; seven times faster is the target.
TARGET_SPA_PYTHON_US = 0.24


def us_per_point(call, points):
    """Wall-clock and process CPU microseconds per point: on one thread of a machine shared
    with other work, the CPU time is the steadier figure of the work itself."""
    begin, begin_cpu = time.perf_counter(), time.process_time()
    call()
    wall, cpu = time.perf_counter() - begin, time.process_time() - begin_cpu
    return wall / points * 1e6, cpu / points * 1e6


def main():
    print(f"qorv {qorv.__version__}, pandas {pandas.__version__}, numpy {numpy.__version__}, "
          f"{len(os.sched_getaffinity(0))} cores available, {len(MINUTES)} points")
    site = (SITE["latitude"], SITE["longitude"])
    for label, index in (("naive (UTC)", MINUTES), ("America/Denver",
                                                    MINUTES.tz_localize("UTC").tz_convert(
                                                        "America/Denver"))):
        seconds = (index.asi8 // 10**9).astype(numpy.float64)
        ways = {
            "spa_python": lambda: spa_python(
                index, *site, altitude=SITE["altitude"], pressure=SITE["pressure"],
                temperature=SITE["temperature"], numthreads=1),
            "qorv.sun_position, float seconds": lambda: qorv.sun_position(
                seconds, *site, elevation=SITE["altitude"], pressure=SITE["pressure"] / 100,
                temperature=SITE["temperature"], delta_t=67.0, threads=1,
                columns=("zenith", "geometric_zenith", "azimuth", "equation_of_time")),
        }
        if index.tz is not None:
            ways["sun_rise_set_transit_spa"] = lambda: sun_rise_set_transit_spa(
                index, *site, numthreads=1)
        best = {name: (float("inf"), float("inf")) for name in ways}
        for repeat in range(REPEATS):
            order = list(ways.items())
            for name, call in order[::-1] if repeat % 2 else order:
                wall, cpu = us_per_point(call, len(index))
                best[name] = min(best[name][0], wall), min(best[name][1], cpu)
        for name, (us, cpu) in best.items():
            print(f"{f'{name}, {label}':52s} {us:8.4f} us/pt ({cpu:.4f} us of CPU)")
        (spa, spa_cpu), (bare, bare_cpu) = (best["spa_python"],
                                            best["qorv.sun_position, float seconds"])
        print(f"{f'spa_python beyond sun_position, {label}':52s} {spa - bare:8.4f} us/pt "
              f"({spa / bare:.2f}x; CPU {spa_cpu - bare_cpu:.4f} us, "
              f"{spa_cpu / bare_cpu:.2f}x)")
        print(f"{f'spa_python, {label}, one thread':52s} {spa:8.4f}   target <= "
              f"{TARGET_SPA_PYTHON_US}: {'met' if spa <= TARGET_SPA_PYTHON_US else 'not met'}")


if __name__ == "__main__":
    main()
