"""qorv.sun_position_grid, and sun_position at one instant over many sites: every point the
bits of a one-point sun_position call, and so of _qorv.SPACalculator at timezone 0."""
import array
import math
import pickle
import random
import sys
import unittest

import qorv
from result_columns import column_bits, result_bits
from test_qorv_positions import SITE, bits, calculator_result

ALL = [name for name in qorv.SunPosition._fields]
WITHOUT_SURFACE = [name for name in ALL if name != "incidence"]


def one_point(seconds, site, **instant):
    """sun_position as a one-point call for a site given as a dict of its arguments."""
    site = dict(site)
    columns = ALL if "slope" in site else WITHOUT_SURFACE
    return qorv.sun_position([seconds], site.pop("latitude"), site.pop("longitude"),
                             columns=columns, **site, **instant)


class AgainstOnePointCalls(unittest.TestCase):
    def check_grid(self, times, sites, instants=None, threads=None):
        """sites: a dict of columns (one per site); instants: delta_ut1 and delta_t columns."""
        instants = instants or {}
        columns = ALL if "slope" in sites else WITHOUT_SURFACE
        grid = qorv.sun_position_grid(times, **sites, **instants, columns=columns,
                                      threads=threads)
        count = len(sites["latitude"])
        for name in columns:
            self.assertEqual(getattr(grid, name).shape, (len(times), count))
        for t, seconds in enumerate(times):
            for s in range(count):
                want = one_point(seconds, {k: v[s] for k, v in sites.items()},
                                 **{k: v[t] for k, v in instants.items()})
                for name in columns:
                    self.assertEqual(bits([getattr(grid, name)[t, s]]),
                                     bits(getattr(want, name)),
                                     f"{name} at instant {t}, site {s}")

    def test_sites_and_instants_of_every_kind(self):
        rng = random.Random(17)
        times = [rng.uniform(-3e10, 1e11) for _ in range(9)] + [0.0, 1.7e9]
        sites = {"latitude": [-90.0, -45.5, 0.0, 33.3, 89.99, 90.0, 10.0, 10.0],
                 "longitude": [-180.0, 170.0, 0.0, -105.2, 12.0, 180.0, 20.0, 20.0],
                 "elevation": [0.0, 4000.0, -400.0, 1830.0, 10.0, 0.0, 2e7, 0.0],
                 # the last two sites take the published procedure
                 "temperature": [12.0, -30.0, 35.0, 11.0, 0.0, 12.0, 12.0, -150.0],
                 "pressure": [1013.25, 600.0, 1050.0, 820.0, 0.0, 1013.25, 1013.25, 1013.25],
                 "atmos_refract": [0.5667] * 8,
                 "slope": [0.0, 30.0, 90.0, 180.0, -10.0, 45.0, 30.0, 30.0],
                 "azm_rotation": [0.0, -90.0, 180.0, 10.0, 360.0, -360.0, 0.0, 0.0]}
        instants = {"delta_ut1": [rng.uniform(-0.9, 0.9) for _ in times],
                    "delta_t": [rng.uniform(-100.0, 200.0) for _ in times]}
        self.check_grid(times, sites, instants)
        with self.subTest("delta_t estimated"):  # within the estimate's +-8000 s
            self.check_grid([t for t in times if -3e10 < t < 1.5e10],
                            {k: sites[k] for k in ("latitude", "longitude")})

    def test_every_thread_count_and_block_position(self):
        """Rows that start and end anywhere in a block: 7 sites, and 3001 of them."""
        for count, threads in [(7, 1), (7, 3), (3001, 2), (3001, None)]:
            times = [1.6e9 + 7200.5 * i for i in range(29 if count == 7 else 7)]
            latitudes = [-80.0 + 160.0 * s / count for s in range(count)]
            with self.subTest(count=count, threads=threads):
                grid = qorv.sun_position_grid(times, latitudes, 15.0, columns=WITHOUT_SURFACE,
                                              threads=threads)
                one_thread = qorv.sun_position_grid(times, latitudes, 15.0,
                                                    columns=WITHOUT_SURFACE, threads=1)
                self.assertEqual(result_bits(grid), result_bits(one_thread))
                for t in (0, len(times) - 1):
                    row = qorv.sun_position([times[t]] * count, latitudes, 15.0,
                                            columns=WITHOUT_SURFACE, threads=1)
                    for name in WITHOUT_SURFACE:
                        self.assertEqual(getattr(grid, name)[t].tobytes(),
                                         getattr(row, name).tobytes(), name)

    @unittest.skipIf(sys.version_info[:2] != (3, 10), "_qorv is built for CPython 3.10 only")
    def test_against_the_calculator(self):
        rng = random.Random(3)
        times = [rng.randrange(-1_000_000_000, 4_000_000_000) for _ in range(12)]
        latitudes = [rng.uniform(-89.0, 89.0) for _ in range(6)]
        longitudes = [rng.uniform(-180.0, 180.0) for _ in range(6)]
        grid = qorv.sun_position_grid(array.array("q", times), latitudes, longitudes, **SITE)
        for t, seconds in enumerate(times):
            for s in range(6):
                self.assertEqual([grid.zenith[t, s], grid.azimuth[t, s], grid.julian_day[t, s]],
                                 calculator_result(seconds, latitudes[s], longitudes[s]))


class Shapes(unittest.TestCase):
    def test_result(self):
        grid = qorv.sun_position_grid([1e9, 2e9, 3e9], [10.0, 20.0], 5.0,
                                      columns=("zenith", "azimuth"))
        self.assertIsNone(grid.julian_day)
        view = memoryview(grid.zenith)
        self.assertEqual((view.shape, view.strides, view.format), ((3, 2), (16, 8), "d"))
        self.assertEqual(len(grid.zenith), 3)
        self.assertEqual(grid.zenith[1].tolist(), [grid.zenith[1, 0], grid.zenith[1, 1]])
        self.assertEqual(grid.zenith.tolist()[2], grid.zenith[2].tolist())
        self.assertEqual(grid.zenith[1:].shape, (2, 2))
        self.assertEqual([row.tolist() for row in grid.zenith], grid.zenith.tolist())
        back = pickle.loads(pickle.dumps(grid))
        self.assertEqual(result_bits(back), result_bits(grid))
        self.assertEqual(back.zenith.shape, (3, 2))
        self.assertIn("3 × 2 points: zenith, azimuth", repr(grid))
        self.assertEqual(qorv.sun_position_grid([], [1.0, 2.0], 0.0).zenith.shape, (0, 2))
        self.assertEqual(qorv.sun_position_grid([1e9], [], 0.0).azimuth.shape, (1, 0))

    def test_columns_subsets(self):
        times = [1.6e9 + 5000.0 * i for i in range(7)]
        surface = dict(slope=[10.0, 80.0, 30.0], azm_rotation=[0.0, 45.0, -170.0],
                       temperature=[10.0, -150.0, 20.0])
        full = qorv.sun_position_grid(times, [5.0, 45.0, -70.0], 10.0, **surface, columns=ALL)
        for subset in [("zenith",), ("incidence", "hour_angle"), ("julian_day", "azimuth")]:
            with self.subTest(subset):
                got = qorv.sun_position_grid(times, [5.0, 45.0, -70.0], 10.0, **surface,
                                             columns=subset)
                for name in ALL:
                    if name in subset:
                        self.assertEqual(column_bits(getattr(got, name)),
                                         column_bits(getattr(full, name)))
                    else:
                        self.assertIsNone(getattr(got, name))

    def test_broadcasting(self):
        """A number for every site or instant is the same as a column of it."""
        times = [1e9, 1.5e9]
        want = qorv.sun_position_grid(times, [1.0, 2.0, 3.0], [4.0] * 3, elevation=[9.0] * 3,
                                      delta_t=[60.0] * 2, delta_ut1=[0.1] * 2)
        got = qorv.sun_position_grid(array.array("d", times), array.array("d", [1.0, 2.0, 3.0]),
                                     4.0, elevation=[9.0], delta_t=60.0, delta_ut1=[0.1])
        self.assertEqual(result_bits(got), result_bits(want))
        one_site = qorv.sun_position_grid(times, 1.0, 4.0)
        self.assertEqual(one_site.zenith.shape, (2, 1))


class Errors(unittest.TestCase):
    def test_named_with_their_own_index(self):
        times = [1e9] * 5
        latitudes = [0.0] * 20
        latitudes[12] = 95.0
        later = list(times)
        later[3] = 1.6e11
        cases = [
            ("a site", lambda: qorv.sun_position_grid(times, latitudes, 0.0),
             ValueError, "latitude[12]: Latitude Not in valid range"),
            ("an instant", lambda: qorv.sun_position_grid(later, [0.0] * 20, 0.0),
             ValueError, "times[3]: Year Not in valid range: -2000 to 6000, 7040"),
            ("a NaN time", lambda: qorv.sun_position_grid([1e9, math.nan], 0.0, 0.0),
             ValueError, "times[1]: not a finite number"),
            ("delta_t of an instant", lambda: qorv.sun_position_grid(
                times, [0.0] * 3, 0.0, delta_t=[0.0, 0.0, 9000.0, 0.0, 0.0]),
             ValueError, "delta_t[2]: Delta_t Not in valid range"),
            ("an estimate", lambda: qorv.sun_position_grid([1e9, -62e9], [0.0] * 3, 0.0),
             ValueError, "delta_t estimated for times[1]: "),
            ("the first site in the first row", lambda: qorv.sun_position_grid(
                later, latitudes, 0.0), ValueError, "latitude[12]: "),
            ("sites of two lengths", lambda: qorv.sun_position_grid(times, [0.0] * 3, [0.0] * 2),
             ValueError, "longitude has 2 elements but latitude has 3"),
            ("delta_t per site", lambda: qorv.sun_position_grid(
                times, [0.0] * 3, 0.0, delta_t=[60.0] * 3),
             ValueError, "delta_t has 3 elements but times has 5"),
            ("a surface angle", lambda: qorv.sun_position_grid(
                times, [0.0, 1.0], 0.0, slope=[0.0, 400.0], azm_rotation=0.0),
             ValueError, "slope[1]: Slope Not in valid range"),
            ("a surface angle without its column", lambda: qorv.sun_position_grid(
                times, [0.0, 1.0], 0.0, slope=[0.0, 400.0], azm_rotation=0.0,
                columns=("zenith",)), ValueError, "slope[1]: Slope Not in valid range"),
            ("an unknown column", lambda: qorv.sun_position_grid(
                times, 0.0, 0.0, columns=["altitude"]), ValueError, "no column 'altitude'"),
            ("slope alone", lambda: qorv.sun_position_grid(times, 0.0, 0.0, slope=1.0),
             TypeError, "slope and azm_rotation go together"),
        ]
        for label, call, error, message in cases:
            with self.subTest(label):
                with self.assertRaises(error) as raised:
                    call()
                self.assertEqual(str(raised.exception)[:len(message)], message)


class OneInstantManySites(unittest.TestCase):
    """sun_position with a single instant takes the instant's half once: the same bits and
    errors as one record per point."""

    def test_same_as_one_record_per_point(self):
        rng = random.Random(8)
        count = 20000
        latitudes = array.array("d", (rng.uniform(-90.0, 90.0) for _ in range(count)))
        temperature = array.array("d", (-150.0 if s % 997 == 0 else 11.0 for s in range(count)))
        for delta_t in (None, 69.2, [69.2]):
            with self.subTest(delta_t=delta_t):
                arguments = dict(longitude=-20.5, slope=30.0, azm_rotation=5.0,
                                 temperature=temperature, delta_t=delta_t, delta_ut1=[0.25])
                one = qorv.sun_position([1.72e9], latitudes, columns=ALL, **arguments)
                per_point = qorv.sun_position([1.72e9] * count, latitudes, columns=ALL,
                                              **arguments)
                self.assertEqual(result_bits(one), result_bits(per_point))

    def test_many_threads_each_with_their_own_sites(self):
        """Each thread makes its sites' halves in scratch of its own: on 8 threads over
        400,000 sites a shared scratch would give some points another site's figures."""
        count = 400000
        latitudes = array.array("d", (-89.0 + 178.0 * (s * 7919 % count) / count
                                      for s in range(count)))
        longitudes = array.array("d", (-179.0 + 358.0 * (s * 104729 % count) / count
                                       for s in range(count)))
        arguments = dict(columns=("zenith", "azimuth"), delta_t=69.0, threads=8)
        one = qorv.sun_position([1.72e9], latitudes, longitudes, **arguments)
        per_point = qorv.sun_position(array.array("d", [1.72e9]) * count, latitudes, longitudes,
                                      **arguments)
        for name in ("zenith", "azimuth"):
            self.assertEqual(bits(getattr(one, name)), bits(getattr(per_point, name)), name)

    def test_a_clock_column_makes_each_point_an_instant_of_its_own(self):
        """One time with delta_t or delta_ut1 of one element per point is that many instants:
        the same bits as the time repeated, each point with its own correction."""
        t = 1.72e9
        for label, clock in (("delta_t", dict(delta_t=[60.0, 70.0, 80.0])),
                             ("delta_ut1", dict(delta_ut1=[-0.5, 0.0, 0.5], delta_t=69.0))):
            with self.subTest(label):
                one = qorv.sun_position([t], [40.0] * 3, 10.0, columns=ALL[:5], **clock)
                repeated = qorv.sun_position([t] * 3, [40.0] * 3, 10.0, columns=ALL[:5],
                                             **clock)
                self.assertEqual(result_bits(one), result_bits(repeated))
                self.assertEqual(len(set(one.julian_day if label == "delta_ut1"
                                         else one.zenith)), 3)

    def test_same_errors(self):
        latitudes = [0.0] * 30
        latitudes[17] = -91.0
        for times in ([1e9], [math.nan], [1.6e11]):
            with self.subTest(times=times):
                messages = []
                for given in (times, times * 30):
                    with self.assertRaises(ValueError) as raised:
                        qorv.sun_position(given, latitudes, 0.0)
                    messages.append(str(raised.exception))
                self.assertEqual(messages[0], messages[1])


if __name__ == "__main__":
    unittest.main()
