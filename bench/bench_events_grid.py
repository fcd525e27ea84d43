"""Microseconds per site-day of qorv.sun_events_grid over a year of dates x 60 sites, each in
its own zone, against qorv.sun_events called for one site at a time over the same dates, on
one and two threads, taking turns in the same run:

    PYTHONPATH=build/python "$(scripts/python310.sh)" bench/bench_events_grid.py

The sites are bench_series.py's (latitudes -60..70, every longitude, elevations 0..3000 m),
each in the zone of hours round(longitude / 15), or in one of eight zone names in turn; the
dates are the 366 of 2024 as datetime.date. sun_events runs for the same sites, each a call of
its own in its site's zone. Each figure is the best of a few rounds; the CPU time of the
process is printed beside it (equal on one and two threads: the work is spread over both).
"""
import argparse
import datetime
import time

import qorv

from bench_series import sites

SITES = 60
DATES = [datetime.date(2024, 1, 1) + datetime.timedelta(days=d) for d in range(366)]
NAMES = ["America/Denver", "Europe/Berlin", "Asia/Kolkata", "Australia/Sydney",
         "America/Sao_Paulo", "Africa/Nairobi", "Asia/Tokyo", "Pacific/Auckland"]
THREADS = (1, 2)

# The targets: per site-day no more than sun_events for one site, two threads >= 1.85x one.
TARGET_GRID_OVER_ALONE = 1.0
TARGET_SPEED_UP = 1.85


def timed(call):
    begin, begin_cpu = time.perf_counter(), time.process_time()
    call()
    return time.perf_counter() - begin, time.process_time() - begin_cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3, help="rounds (default 3)")
    args = parser.parse_args()
    latitude, longitude, elevation = sites(SITES)
    zones = {"hours": [float(round(lon / 15.0)) for lon in longitude],
             "names": [NAMES[s % len(NAMES)] for s in range(SITES)]}
    best = {}

    def keep(label, seconds, site_days):
        wall, cpu = (value / site_days * 1e6 for value in seconds)
        was = best.get(label, (float("inf"), 0.0))
        best[label] = min(was, (wall, cpu))

    for _ in range(args.rounds):
        for kind, site_zones in zones.items():
            for threads in THREADS:
                keep(f"sun_events_grid, {kind}, threads={threads}", timed(
                    lambda: qorv.sun_events_grid(DATES, latitude, longitude,
                                                 timezone=site_zones, elevation=elevation,
                                                 threads=threads)), len(DATES) * SITES)
                keep(f"sun_events one site a call, {kind}, threads={threads}", timed(lambda: [
                    qorv.sun_events(DATES, latitude[s], longitude[s], timezone=site_zones[s],
                                    elevation=elevation[s], threads=threads)
                    for s in range(SITES)]), len(DATES) * SITES)

    print(f"qorv {qorv.__version__}: {len(DATES)} dates x {SITES} sites, best of {args.rounds}")
    for label, (wall, cpu) in best.items():
        print(f"{label:48s} {wall:8.3f} us/site-day ({cpu:.3f} us of CPU)")
    print()
    for kind in zones:
        grid = best[f"sun_events_grid, {kind}, threads=1"][0]
        alone = best[f"sun_events one site a call, {kind}, threads=1"][0]
        speed_up = grid / best[f"sun_events_grid, {kind}, threads=2"][0]
        print(f"{f'grid / one site a call, {kind}, one thread':48s} {grid / alone:8.3f}x  "
              f"target <= {TARGET_GRID_OVER_ALONE}x: "
              f"{'met' if grid / alone <= TARGET_GRID_OVER_ALONE else 'not met'}")
        print(f"{f'grid two-thread speed-up, {kind}':48s} {speed_up:8.2f}x  target >= "
              f"{TARGET_SPEED_UP}x: {'met' if speed_up >= TARGET_SPEED_UP else 'not met'}")


if __name__ == "__main__":
    main()
