"""Nanoseconds per call of each method of the module through Python (timeit, best of several
repeats), next to the SPA library's own figure from bench_spa when it is given:

    PYTHONPATH=build/python "$(scripts/python310.sh)" bench/bench_module.py [--bench-spa build-bench/bench/bench_spa]
"""
import argparse
import datetime
import os
import sys
import timeit

import _qorv

from spa_library import library_ns

# The worked example comes from the tests' helper.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "python"))
from worked_example import OBSERVATORY, WHEN, WHEN_TEXT

SETUP = {
    "calc": None, "fields": WHEN, "text": WHEN_TEXT, "when": datetime.datetime(*WHEN),
    "observatory": OBSERVATORY,
}

STATEMENTS = [
    "_qorv.SPACalculator()",
    "calc.set_observatory(**observatory)",
    "calc.set_observatory(observatory)",
    "calc.get_observatory()",
    "calc.has_set_observatory()",
    "calc.set_local_datetime(fields)",
    "calc.set_local_datetime(text)",
    "calc.set_local_datetime(when)",
    "calc.get_local_datetime()",
    "calc.has_set_local_datetime()",
    "calc.name",
    "_qorv.Algorithm.OBS_FIELDS",
    "calc.calc_sun_position()",
]


def ns_per_call(statement, namespace):
    timer = timeit.Timer(statement, globals=namespace)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=7, number=number)) / number * 1e9


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench-spa", help="path of the bench_spa binary")
    args = parser.parse_args()

    namespace = dict(SETUP, _qorv=_qorv)
    namespace["calc"] = calc = _qorv.SPACalculator()
    calc.set_observatory(**OBSERVATORY)
    calc.set_local_datetime(SETUP["fields"])

    results = {statement: ns_per_call(statement, namespace) for statement in STATEMENTS}
    for statement, ns in results.items():
        print(f"{statement:40s} {ns:9.1f} ns")
    if args.bench_spa:
        library = library_ns(args.bench_spa)
        print(f"{'spa_calculate (SPA_ZA, bench_spa)':40s} {library:9.1f} ns")
        print(f"{'calc_sun_position() beyond the library':40s} "
              f"{results['calc.calc_sun_position()'] - library:9.1f} ns")


if __name__ == "__main__":
    main()
