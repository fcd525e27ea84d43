"""Microseconds per point of qorv.sun_position for 1, 10**3 and 10**6 points on one and two
threads (10**6 with the default columns and with zenith and azimuth alone), next to the _qorv.SPACalculator loop in the same process, sun_rise_transit_set per
day, qorv.sun_position_grid over a year of hours at 1000 sites, sun_position at one instant
over 10**6 sites, sun_events per site-day, and the SPA library's own figures from bench_spa when
it is given:

    PYTHONPATH=build/python "$(scripts/python310.sh)" bench/bench_series.py [--bench-spa build-bench/bench/bench_spa]

With --vs OTHER_BUILD, both builds are measured in turn, each in a child of its own, for a few
rounds, and the best figures of each are printed side by side with their ratio.

QORV_VECTOR_WIDTH=avx2 (or sse2, scalar) measures every figure at that width (both children of
--vs inherit it; a build older than the variable computes at its widest).

The points of sun_position are one site (Golden, Colorado) at minute steps from 2024-01-01
00:00 UTC, as an array.array('d') of seconds since 1970-01-01 UTC, delta_t estimated. The grid
is the 8760 hours of 2024 (from 00:30 UTC) x 1000 sites spread over latitudes -60..70 and all
longitudes, elevation 0 to 3000 m; the 10**6 sites at one instant are spread the same way.
sun_events computes every column for 3650 local days (2024-01-01 on) at the same site, in the
zone America/Denver and at the fixed offset -7 hours. Each figure is the best of a few repeats.
"""
import sys

if sys.implementation.name != "cpython" or sys.version_info[:2] != (3, 10):
    sys.exit(f"error: qorv is built for CPython 3.10; this is {sys.implementation.name} "
             f"{sys.version.split()[0]} ({sys.executable}). Run this benchmark with "
             '"$(scripts/python310.sh)".')

import argparse
import array
import datetime
import json
import os
import pathlib
import subprocess
import time

import _qorv
import qorv

from spa_library import library_ns

SITE = {"latitude": 39.742476, "longitude": -105.1786, "elevation": 1830.14,
        "pressure": 820.0, "temperature": 11.0}
START = int(datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone.utc).timestamp())
SIZES = (1, 10**3, 10**6)
THREADS = (1, 2)
# Calls per timing for each size: 10**4 calls of one point, 10**6 points otherwise.
CALLS = {1: 10**4, 10**3: 10**3, 10**6: 1}
REPEATS = 5
LOOP_POINTS = 10**4
DAYS = 10**4
EVENT_DAYS = 3650

GRID_INSTANTS, GRID_SITES = 8760, 1000
MANY_SITES = 10**6
GRID_REPEATS = 3

# The targets the figures are stated against.
TARGET_ONE_THREAD_US = 0.25
TARGET_ONE_THREAD_ZENITH_AZIMUTH_US = 0.18
TARGET_TWO_THREAD_SPEED_UP = 1.85
TARGET_SINGLE_POINT_US = 2.8
TARGET_LOOP_RATIO = 5.0
TARGET_TEXTBOOK_RATIO = 27.0
TARGET_GRID_TWO_COLUMNS_US = 0.030
TARGET_GRID_DEFAULT_US = 0.050
TARGET_MANY_SITES_US = 0.050
TARGET_EVENTS_US = 20.0
TARGET_EVENTS_SPEED_UP = 1.8


def best_seconds(call, calls):
    """The best of REPEATS timings of `calls` calls, in seconds per call."""
    best = float("inf")
    for _ in range(REPEATS):
        begin = time.perf_counter()
        for _ in range(calls):
            call()
        best = min(best, time.perf_counter() - begin)
    return best / calls


def minute_steps(count):
    return array.array("d", range(START, START + 60 * count, 60))


def series_us_per_point(count, threads, columns=None):
    times = minute_steps(count)
    seconds = best_seconds(lambda: qorv.sun_position(
        times, SITE["latitude"], SITE["longitude"], elevation=SITE["elevation"],
        pressure=SITE["pressure"], temperature=SITE["temperature"], columns=columns,
        threads=threads), CALLS[count])
    return seconds / count * 1e6


def calculator_loop_us_per_point():
    """set_local_datetime with six ints and calc_sun_position, per point, at the same UTC
    instants (timezone 0, delta_t as estimated for 2024)."""
    calc = _qorv.SPACalculator()
    calc.set_observatory(timezone=0.0, delta_ut1=0.0, atmos_refract=0.5667,
                         delta_t=qorv.estimate_delta_t([START])[0], **SITE)
    fields = [list(time.gmtime(t)[:6]) for t in range(START, START + 60 * LOOP_POINTS, 60)]

    def loop():
        for six in fields:
            calc.set_local_datetime(six)
            calc.calc_sun_position()

    return best_seconds(loop, 1) / LOOP_POINTS * 1e6


def rise_transit_set_us_per_day(threads):
    first = datetime.date(2024, 1, 1)
    dates = [first + datetime.timedelta(days=day) for day in range(DAYS)]
    seconds = best_seconds(lambda: qorv.sun_rise_transit_set(
        dates, SITE["latitude"], SITE["longitude"], timezone=-7.0, elevation=SITE["elevation"],
        pressure=SITE["pressure"], temperature=SITE["temperature"], threads=threads), 1)
    return seconds / DAYS * 1e6


def sites(count):
    """count sites over latitudes -60..70, every longitude and elevations 0..3000 m."""
    latitude = array.array("d", (-60.0 + 130.0 * ((s * 0.618034) % 1.0) for s in range(count)))
    longitude = array.array("d", (-180.0 + 360.0 * s / count for s in range(count)))
    elevation = array.array("d", (3000.0 * ((s * 0.414214) % 1.0) for s in range(count)))
    return latitude, longitude, elevation


def grid_us_per_point(columns, threads):
    times = array.array("d", range(START + 1800, START + 1800 + 3600 * GRID_INSTANTS, 3600))
    latitude, longitude, elevation = sites(GRID_SITES)
    best = float("inf")
    for _ in range(GRID_REPEATS):
        begin = time.perf_counter()
        qorv.sun_position_grid(times, latitude, longitude, elevation=elevation, columns=columns,
                               threads=threads)
        best = min(best, time.perf_counter() - begin)
    return best / (GRID_INSTANTS * GRID_SITES) * 1e6


def many_sites_us_per_point(threads):
    latitude, longitude, elevation = sites(MANY_SITES)
    best = float("inf")
    for _ in range(GRID_REPEATS):
        begin = time.perf_counter()
        qorv.sun_position([START + 43200.0], latitude, longitude, elevation=elevation,
                          threads=threads)
        best = min(best, time.perf_counter() - begin)
    return best / MANY_SITES * 1e6


def sun_events_us_per_site_day(threads, timezone):
    """Wall-clock and process CPU microseconds per site-day, each the best of REPEATS: on a
    machine shared with other work, CPU time equal on one and two threads says the work is
    spread, and a speed-up below two says another process held a core."""
    first = datetime.date(2024, 1, 1)
    dates = [first + datetime.timedelta(days=day) for day in range(EVENT_DAYS)]
    wall, cpu = float("inf"), float("inf")
    for _ in range(REPEATS):
        begin, begin_cpu = time.perf_counter(), time.process_time()
        qorv.sun_events(dates, SITE["latitude"], SITE["longitude"], timezone=timezone,
                        elevation=SITE["elevation"], pressure=SITE["pressure"],
                        temperature=SITE["temperature"], threads=threads)
        wall = min(wall, time.perf_counter() - begin)
        cpu = min(cpu, time.process_time() - begin_cpu)
    return wall / EVENT_DAYS * 1e6, cpu / EVENT_DAYS * 1e6


def verdict(met):
    return "met" if met else "not met"


def measure(bench_spa, show):
    """Every figure, keyed by its label (microseconds), printed as it comes when `show`."""
    figures = {}

    def put(label, value, unit, digits=3):
        figures[label] = value
        if show:
            print(f"{label:44s} {value:9.{digits}f} {unit}")

    for count in SIZES:
        for threads in THREADS:
            put(f"sun_position, N={count}, threads={threads}",
                series_us_per_point(count, threads), "us/pt")
    for threads in THREADS:
        put(f"sun_position, N={SIZES[-1]}, zenith+azimuth, threads={threads}",
            series_us_per_point(SIZES[-1], threads, ("zenith", "azimuth")), "us/pt", 4)
    put(f"SPACalculator loop, {LOOP_POINTS} points", calculator_loop_us_per_point(), "us/pt")
    for threads in THREADS:
        put(f"sun_rise_transit_set, {DAYS} days, threads={threads}",
            rise_transit_set_us_per_day(threads), "us/day")
    for columns in (("zenith", "azimuth"), None):
        for threads in THREADS:
            which = "zenith+azimuth" if columns else "default"
            put(f"grid {GRID_INSTANTS}x{GRID_SITES}, {which}, threads={threads}",
                grid_us_per_point(columns, threads), "us/pt", 4)
    for threads in THREADS:
        put(f"sun_position, 1 instant x 10**6 sites, threads={threads}",
            many_sites_us_per_point(threads), "us/pt", 4)
    for timezone in ("America/Denver", -7.0):
        for threads in THREADS:
            us, cpu = sun_events_us_per_site_day(threads, timezone)
            put(f"sun_events, {EVENT_DAYS} days, {timezone!r}, threads={threads}", us,
                f"us/site-day ({cpu:.3f} us of CPU)")
    if bench_spa:
        put("spa_calculate (SPA_ZA, bench_spa)", library_ns(bench_spa) / 1e3, "us")
        put("textbook evaluation (SPA_ZA, bench_spa)",
            library_ns(bench_spa, "textbook_za") / 1e3, "us")
    return figures


def report_targets(figures):
    one_thread = figures[f"sun_position, N={SIZES[-1]}, threads=1"]
    textbook = figures.get("textbook evaluation (SPA_ZA, bench_spa)")
    if textbook is not None:
        library = figures["spa_calculate (SPA_ZA, bench_spa)"]
        print(f"{'one thread beyond the library':44s} {one_thread - library:9.3f} us/pt")
    speed_up = one_thread / figures[f"sun_position, N={SIZES[-1]}, threads=2"]
    loop = figures[f"SPACalculator loop, {LOOP_POINTS} points"]
    single = figures["sun_position, N=1, threads=1"]
    print()
    print(f"{'one-thread us/pt at N=10**6':44s} {one_thread:9.3f}   target <= "
          f"{TARGET_ONE_THREAD_US}: {verdict(one_thread <= TARGET_ONE_THREAD_US)}")
    zenith_azimuth = figures[f"sun_position, N={SIZES[-1]}, zenith+azimuth, threads=1"]
    print(f"{'one-thread us/pt at N=10**6, zenith+azimuth':44s} {zenith_azimuth:9.3f}   "
          f"target <= {TARGET_ONE_THREAD_ZENITH_AZIMUTH_US}: "
          f"{verdict(zenith_azimuth <= TARGET_ONE_THREAD_ZENITH_AZIMUTH_US)}")
    print(f"{'two-thread speed-up at N=10**6':44s} {speed_up:9.2f}x  target >= "
          f"{TARGET_TWO_THREAD_SPEED_UP}x: {verdict(speed_up >= TARGET_TWO_THREAD_SPEED_UP)}")
    print(f"{'SPACalculator loop / one thread':44s} {loop / one_thread:9.2f}x  target >= "
          f"{TARGET_LOOP_RATIO}x: {verdict(loop / one_thread >= TARGET_LOOP_RATIO)}")
    if textbook is not None:
        print(f"{'textbook evaluation / one thread':44s} {textbook / one_thread:9.2f}x  target "
              f">= {TARGET_TEXTBOOK_RATIO}x: "
              f"{verdict(textbook / one_thread >= TARGET_TEXTBOOK_RATIO)}")
    print(f"{'N=1 us per call':44s} {single:9.3f}   target <= "
          f"{TARGET_SINGLE_POINT_US}: {verdict(single <= TARGET_SINGLE_POINT_US)}")
    grid = f"grid {GRID_INSTANTS}x{GRID_SITES}"
    two_columns = figures[f"{grid}, zenith+azimuth, threads=1"]
    default = figures[f"{grid}, default, threads=1"]
    print(f"{'grid, zenith+azimuth, one thread':44s} {two_columns:9.4f}   target <= "
          f"{TARGET_GRID_TWO_COLUMNS_US}: {verdict(two_columns <= TARGET_GRID_TWO_COLUMNS_US)}")
    print(f"{'grid, default columns, one thread':44s} {default:9.4f}   target <= "
          f"{TARGET_GRID_DEFAULT_US}: {verdict(default <= TARGET_GRID_DEFAULT_US)}")
    for label in ("zenith+azimuth", "default"):
        grid_one = figures[f"{grid}, {label}, threads=1"]
        grid_speed_up = grid_one / figures[f"{grid}, {label}, threads=2"]
        print(f"{f'grid two-thread speed-up, {label}':44s} {grid_speed_up:9.2f}x  target >= "
              f"{TARGET_TWO_THREAD_SPEED_UP}x: "
              f"{verdict(grid_speed_up >= TARGET_TWO_THREAD_SPEED_UP)}")
    many = figures["sun_position, 1 instant x 10**6 sites, threads=1"]
    print(f"{'1 instant x 10**6 sites, one thread':44s} {many:9.4f}   target <= "
          f"{TARGET_MANY_SITES_US}: {verdict(many <= TARGET_MANY_SITES_US)}")
    for timezone in ("America/Denver", -7.0):
        label = f"sun_events, {EVENT_DAYS} days, {timezone!r}"
        events_one = figures[f"{label}, threads=1"]
        events_speed_up = events_one / figures[f"{label}, threads=2"]
        print(f"{f'sun_events us/site-day, {timezone!r}':44s} {events_one:9.3f}   target <= "
              f"{TARGET_EVENTS_US}: {verdict(events_one <= TARGET_EVENTS_US)}")
        print(f"{f'sun_events two-thread speed-up, {timezone!r}':44s} {events_speed_up:9.2f}x  "
              f"target >= {TARGET_EVENTS_SPEED_UP}x: "
              f"{verdict(events_speed_up >= TARGET_EVENTS_SPEED_UP)}")


def build_of_this_qorv():
    """The build whose python/ this process imports qorv from."""
    return pathlib.Path(qorv.__file__).resolve().parents[2]


def figures_of(build, bench_spa):
    """measure() in a child that imports qorv from `build`."""
    command = [sys.executable, __file__, "--json"]
    if bench_spa:
        command += ["--bench-spa", str(bench_spa)]
    environment = dict(os.environ, PYTHONPATH=str(pathlib.Path(build) / "python"))
    child = subprocess.run(command, env=environment, capture_output=True, text=True, check=True)
    return json.loads(child.stdout)


def compare(before, rounds, bench_spa):
    """Both builds' figures, a child of each in turn for `rounds` rounds (the order alternating,
    so that a change in the host's load falls on both), the best of each, with the ratios."""
    builds = {"before": pathlib.Path(before), "after": build_of_this_qorv()}
    spa = {"before": builds["before"] / "bench" / "bench_spa", "after": bench_spa}
    best = {name: {} for name in builds}
    for round_index in range(rounds):
        order = list(builds) if round_index % 2 == 0 else list(reversed(builds))
        for name in order:
            for label, value in figures_of(builds[name], spa[name] if spa[name] and
                                           pathlib.Path(spa[name]).exists() else None).items():
                best[name][label] = min(value, best[name].get(label, float("inf")))
    print(f"before: {builds['before']}, after: {builds['after']}, best of {rounds} rounds")
    print(f"{'figure (us)':44s} {'before':>9s} {'after':>9s} {'before/after':>13s}")
    for label, after in best["after"].items():
        was = best["before"].get(label)
        if was is None:
            print(f"{label:44s} {'':9s} {after:9.4f}")
        else:
            print(f"{label:44s} {was:9.4f} {after:9.4f} {was / after:12.2f}x")
    for name in builds:
        print(f"\n{name}:")
        report_targets(best[name])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench-spa", help="path of the bench_spa binary")
    parser.add_argument("--vs", metavar="BUILD",
                        help="a build to compare with (its python/ and bench/bench_spa), "
                             "interleaved with this one in rounds")
    parser.add_argument("--rounds", type=int, default=3, help="rounds of --vs (default 3)")
    parser.add_argument("--json", action="store_true", help="print the figures as JSON")
    args = parser.parse_args()

    if args.vs:
        compare(args.vs, args.rounds, args.bench_spa)
        return
    if args.json:
        print(json.dumps(measure(args.bench_spa, show=False)))
        return
    print(f"qorv {qorv.__version__}, CPython {sys.version.split()[0]}, "
          f"{len(os.sched_getaffinity(0))} cores available, vector width "
          f"{getattr(qorv._series, 'vector_width', 'the widest')}")
    report_targets(measure(args.bench_spa, show=True))


if __name__ == "__main__":
    main()
