"""Objects of every class, Python subclasses and reference cycles included, give their memory
back when they go."""
import gc
import os
import tracemalloc
import unittest
import weakref

from _qorv import Algorithm, SPACalculator
from worked_example import OBSERVATORY, WHEN_TEXT


class Overriding(Algorithm):
    def name(self):
        return "overriding"

    def calc_sun_position(self):
        return [1.0, 2.0, 3.0]


class Extending(SPACalculator):
    def calc_sun_position(self):
        return super().calc_sun_position() + [self.extra]


class Plain(SPACalculator):
    pass


CLASSES = (Algorithm, SPACalculator, Overriding, Extending, Plain)
UNDER_ADDRESS_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


def use(obj):
    obj.set_observatory(**OBSERVATORY)
    obj.set_local_datetime(WHEN_TEXT)
    obj.get_observatory()
    obj.get_local_datetime()
    try:
        obj.name
        obj.calc_sun_position()
    except RuntimeError:
        pass  # Algorithm() has neither operation
    try:
        obj.set_local_datetime([7000, 1, 1, 0, 0, 0])
        obj.calc_sun_position()
    except (ValueError, RuntimeError):
        pass


def churn(rounds):
    """Creates, uses and drops objects; returns weak references to the last round's."""
    refs = []
    for _ in range(rounds):
        refs = []
        for cls in CLASSES:
            first, second = cls(), cls()
            if cls not in (Algorithm, SPACalculator):
                first.extra, second.extra = 4.0, 5.0
                first.partner, second.partner = second, first  # a cycle between two
                first.me = first  # and one through itself
            use(first)
            refs += [weakref.ref(first), weakref.ref(second)]
    return refs


class Lifetimes(unittest.TestCase):
    def test_cycles_are_collected(self):
        refs = churn(3)
        gc.collect()
        self.assertEqual([ref for ref in refs if ref() is not None], [])

    def test_memory_returns(self):
        tracemalloc.start()
        churn(1000)  # warm up caches, free lists and the time-zone database, traced
        gc.collect()
        traced_before = tracemalloc.get_traced_memory()[0]
        resident_before = resident_bytes()
        churn(3000)
        gc.collect()
        traced_growth = tracemalloc.get_traced_memory()[0] - traced_before
        tracemalloc.stop()
        resident_growth = resident_bytes() - resident_before
        # 30000 objects pass through; a leak of even one native map each would show in MiB.
        self.assertLess(traced_growth, 64 * 1024)
        if not UNDER_ADDRESS_SANITIZER:  # its quarantine holds on to freed memory
            self.assertLess(resident_growth, 2 * 1024 * 1024)


if __name__ == "__main__":
    unittest.main()
