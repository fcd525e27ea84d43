"""Nanoseconds per point and minor page faults per call of repeated qorv calls of 10**4 to
10**7 points, default columns: sun_position over N instants at one site, at one instant over
N sites, and sun_position_grid over N / 1000 instants x 1000 sites and over about sqrt(N)
instants x sqrt(N) sites (100 x 100 at 10**4, 1000 x 1000 at 10**6):

    PYTHONPATH=build/python "$(scripts/python310.sh)" bench/bench_call_sizes.py \
        [--sizes 4 5 6 7] [--threads 1 2]

Each figure is the best of a few calls after a first one, as a program that calls qorv in a loop
sees it; the faults are the median call's. With several thread counts, each size's speed-up
over the first count follows. The instants are minute steps from 2024-01-01 00:00 UTC; the sites
are spread over latitudes -60..70 and all longitudes.
"""
import argparse
import array
import resource
import statistics
import time

import qorv

START = 1704067200.0  # 2024-01-01 00:00 UTC
GRID_SITES = 1000
REPEATS = 5


def minutes(count):
    return array.array("d", (START + 60.0 * i for i in range(count)))


def sites(count):
    latitude = array.array("d", (-60.0 + 130.0 * (i * 0.618034 % 1.0) for i in range(count)))
    longitude = array.array("d", (-180.0 + 360.0 * (i * 0.414214 % 1.0) for i in range(count)))
    return latitude, longitude


def calls(points, threads):
    """Each call by name, with the points it computes."""
    latitude, longitude = sites(points)
    grid_latitude, grid_longitude = sites(GRID_SITES)
    times = minutes(points)
    grid_times = minutes(max(1, points // GRID_SITES))
    side = round(points ** 0.5)
    square_latitude, square_longitude = sites(side)
    square_times = minutes(side)
    return {
        "sun_position, N instants": (lambda: qorv.sun_position(
            times, 39.74, -105.18, threads=threads), points),
        "one instant x N sites": (lambda: qorv.sun_position(
            [START], latitude, longitude, threads=threads), points),
        "grid, N/1000 x 1000": (lambda: qorv.sun_position_grid(
            grid_times, grid_latitude, grid_longitude, threads=threads),
            len(grid_times) * GRID_SITES),
        "grid, sqrt(N) x sqrt(N)": (lambda: qorv.sun_position_grid(
            square_times, square_latitude, square_longitude, threads=threads), side * side),
    }


def measure(call, points):
    call()
    seconds, faults = [], []
    for _ in range(REPEATS):
        before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
        started = time.perf_counter()
        result = call()
        seconds.append(time.perf_counter() - started)
        faults.append(resource.getrusage(resource.RUSAGE_SELF).ru_minflt - before)
        del result
    return min(seconds) / points * 1e9, statistics.median(faults)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[4, 5, 6, 7],
                        help="powers of ten of the points per call")
    parser.add_argument("--threads", type=int, nargs="+", default=[1],
                        help="the threads= of the calls, each in turn")
    arguments = parser.parse_args()
    figures = {}
    for power in arguments.sizes:
        for threads in arguments.threads:
            for name, (call, points) in calls(10**power, threads).items():
                figures.setdefault((name, threads), {})[power] = measure(call, points)
    print(f"{'call':<26}{'threads':>8}"
          + "".join(f"{'10^' + str(p):>22}" for p in arguments.sizes) + f"{'worst/best':>12}")
    for (name, threads), by_size in figures.items():
        cells = "".join(f"{ns:>10.1f} ns {faults:>7.0f} flt" for ns, faults in by_size.values())
        costs = [ns for ns, _ in by_size.values()]
        print(f"{name:<26}{threads:>8}{cells}{max(costs) / min(costs):>12.2f}")
    first = arguments.threads[0]
    for (name, threads), by_size in figures.items():
        if threads != first:
            ratios = "".join(f"{figures[name, first][p][0] / ns:>21.2f}x"
                             for p, (ns, _) in by_size.items())
            print(f"{name:<26}{f'{threads}/{first}':>8}{ratios}")


if __name__ == "__main__":
    main()
