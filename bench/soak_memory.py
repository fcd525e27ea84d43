"""Soak: a million sun positions on one calculator and on fresh objects, printing how much the
process's resident memory grew. Run with the built module on PYTHONPATH:

    PYTHONPATH=build/python "$(scripts/python310.sh)" bench/soak_memory.py [count]
"""
import gc
import os
import sys

import _qorv

# The worked example comes from the tests' helper.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "python"))
from worked_example import OBSERVATORY, WHEN, WHEN_TEXT


def resident_kib():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4


class Subclass(_qorv.SPACalculator):
    pass


def soak(count):
    calc = _qorv.SPACalculator()
    calc.set_observatory(OBSERVATORY)
    for i in range(count):
        calc.set_local_datetime(WHEN[:3] + [i % 24, i % 60, i % 60])
        calc.calc_sun_position()
        if i % 10 == 0:
            fresh = Subclass()
            fresh.set_observatory(**OBSERVATORY)
            fresh.set_local_datetime(WHEN_TEXT)
            fresh.me = fresh
            fresh.calc_sun_position()
            try:
                fresh.set_local_datetime("not a date")
            except ValueError:
                pass


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    soak(10_000)
    gc.collect()
    before = resident_kib()
    soak(count)
    gc.collect()
    after = resident_kib()
    print(f"{count} computations: resident memory {before} KiB -> {after} KiB "
          f"(growth {after - before} KiB)")


if __name__ == "__main__":
    main()
