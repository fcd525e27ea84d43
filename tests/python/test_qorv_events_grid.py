"""qorv.sun_events_grid: every date at every site, each in its own zone, with the bits of
sun_events for each site alone; the zones' forms, how often a zone is asked, shapes and
errors. (to_pandas() and to_xarray() of a grid are in test_qorv_numpy.)"""
import datetime
import struct
import unittest
import zoneinfo

import qorv

DENVER = zoneinfo.ZoneInfo("America/Denver")
# Dates across the changes of offset of both hemispheres, a leap day and the solstices.
DATES = ["2024-01-01", "2024-02-29", "2024-03-10", "2024-03-31", "2024-04-07", "2024-06-21",
         "2024-10-06", "2024-10-27", "2024-11-03", "2024-12-21"]


class CountingZone(datetime.tzinfo):
    """A zone of -7 hours that counts the offsets asked of it."""

    def __init__(self):
        self.asked = 0

    def utcoffset(self, dt):
        self.asked += 1
        return datetime.timedelta(hours=-7)

    def dst(self, dt):
        return datetime.timedelta(0)


class NoOffset(datetime.tzinfo):
    def utcoffset(self, dt):
        return None


# (latitude, longitude, zone, elevation, horizon or None) of each site: zones of every form,
# offsets of half and three quarters of an hour, a half-hour change of offset (Lord Howe),
# polar days and nights at both ends.
SITES = [
    (39.74, -105.18, "America/Denver", 1830.0, None),
    (52.52, 13.40, zoneinfo.ZoneInfo("Europe/Berlin"), 34.0, None),
    (-33.87, 151.21, "Australia/Sydney", 58.0, 2.5),
    (27.70, 85.32, "Asia/Kathmandu", 1400.0, None),
    (-31.55, 159.08, "Australia/Lord_Howe", 0.0, -1.0),
    (78.22, 15.65, "Arctic/Longyearbyen", 10.0, None),
    (-77.85, 166.67, 12.0, 0.0, None),
    (19.43, -99.13, datetime.timezone(datetime.timedelta(hours=-6)), 2240.0, None),
    (39.74, -105.18, DENVER, 0.0, None),
    (0.0, 0.0, 0, 0.0, None),
]


def bits(column, rows, site=None):
    """The bits of a column's elements (a grid's at one site)."""
    return [struct.pack(memoryview(column).format,
                        column[row] if site is None else column[row, site])
            for row in range(rows)]


class SameBitsAsOneSite(unittest.TestCase):
    def check_sites(self, grid, alone_of, sites):
        for s in range(sites):
            alone = alone_of(s)
            for name in qorv.SunEvents._fields:
                with self.subTest(site=s, column=name):
                    self.assertEqual(bits(getattr(grid, name), len(DATES), s),
                                     bits(getattr(alone, name), len(DATES)))

    def test_sites_in_zones_of_every_form(self):
        latitude, longitude, zones, elevation, horizon = zip(*SITES)
        for delta_t in (None, [69.0 + d for d in range(len(DATES))]):
            with self.subTest(delta_t=delta_t):
                grid = qorv.sun_events_grid(DATES, list(latitude), list(longitude),
                                            timezone=list(zones), elevation=list(elevation),
                                            pressure=900.0, delta_t=delta_t,
                                            horizon=[-0.8333 if h is None else h
                                                     for h in horizon])
                self.assertEqual(grid.sunrise.shape, (len(DATES), len(SITES)))
                self.check_sites(grid, lambda s: qorv.sun_events(
                    DATES, latitude[s], longitude[s], timezone=zones[s],
                    elevation=elevation[s], pressure=900.0, delta_t=delta_t,
                    horizon=-0.8333 if horizon[s] is None else horizon[s]), len(SITES))

    def test_one_zone_for_every_site_and_the_default_horizon(self):
        latitudes = [-66.0, -40.0, 0.0, 40.0, 66.0, 89.0]
        for zone in ("America/Denver", DENVER, -7.0, ["America/Denver"]):
            with self.subTest(zone=zone):
                grid = qorv.sun_events_grid(DATES, latitudes, -105.18, timezone=zone,
                                            atmos_refract=[0.0, 0.3, 0.5667, 0.6, 1.0, 2.0])
                self.check_sites(grid, lambda s: qorv.sun_events(
                    DATES, latitudes[s], -105.18, timezone=DENVER if zone != -7.0 else -7.0,
                    atmos_refract=[0.0, 0.3, 0.5667, 0.6, 1.0, 2.0][s]), len(latitudes))

    def test_same_bits_on_any_number_of_threads(self):
        """Blocks that begin and end inside a date's row of sites."""
        latitudes = [-60.0 + 3.7 * k for k in range(37)]
        zones = ["America/Denver", "Europe/Berlin", 5.5] * 12 + [DENVER]
        want = qorv.sun_events_grid(DATES, latitudes, 10.0, timezone=zones, threads=1)
        for threads in (2, 3, 7):
            with self.subTest(threads=threads):
                got = qorv.sun_events_grid(DATES, latitudes, 10.0, timezone=zones,
                                           threads=threads)
                for name in qorv.SunEvents._fields:
                    self.assertEqual(getattr(got, name).tobytes(),
                                     getattr(want, name).tobytes(), name)


class Zones(unittest.TestCase):
    def test_a_zone_is_asked_once_however_many_sites_share_it(self):
        """The offsets asked of a zone shared by 50 sites are those of one site's call."""
        alone, shared, other = CountingZone(), CountingZone(), CountingZone()
        qorv.sun_events(DATES, 39.74, -105.18, timezone=alone)
        grid = qorv.sun_events_grid(DATES, [39.74] * 51, -105.18,
                                    timezone=[shared] * 50 + [other])
        self.assertEqual(shared.asked, alone.asked)
        self.assertEqual(other.asked, alone.asked)
        self.assertEqual(grid.sunrise.shape, (len(DATES), 51))

    def test_zones_alone_give_the_number_of_sites(self):
        grid = qorv.sun_events_grid(DATES[:2], 40.0, 0.0, timezone=[0.0, 1.0, "UTC"])
        self.assertEqual(grid.day_length.shape, (2, 3))
        self.assertEqual(grid.sunrise[0, 0], grid.sunrise[0, 2])
        self.assertNotEqual(grid.sunrise[0, 0], grid.sunrise[0, 1])

    def test_empty_and_single_axes(self):
        self.assertEqual(qorv.sun_events_grid([], [1.0, 2.0], 0.0).sunrise.shape, (0, 2))
        self.assertEqual(qorv.sun_events_grid(DATES, [], []).sunrise.shape, (len(DATES), 0))
        self.assertEqual(qorv.sun_events_grid(DATES, [], [], timezone=[]).polar.shape,
                         (len(DATES), 0))
        one = qorv.sun_events_grid("2024-06-21", 78.22, 15.65, timezone="Arctic/Longyearbyen")
        self.assertEqual(one.polar.shape, (1, 1))
        self.assertEqual((one.polar[0, 0], one.day_length[0, 0]), (1, 86400.0))
        # one date for each of the dates that delta_t gives
        repeated = qorv.sun_events_grid("2024-06-21", [0.0, 40.0], 0.0, delta_t=[60.0, 70.0])
        self.assertEqual(repeated.sunrise.shape, (2, 2))


class Errors(unittest.TestCase):
    def test_named_with_their_own_index(self):
        dates = ["2024-01-01"] * 4
        cases = [
            ("an unknown zone name", dict(timezone=[0.0, "Mars/Olympus_Mons", 1.0]),
             ValueError, "timezone[1]: no time zone named 'Mars/Olympus_Mons'"),
            ("hours out of range", dict(timezone=[0.0, 1.0, 19.0]), ValueError,
             "timezone[2]: Timezone Not in valid range: -18 to 18 hours, 19.000000"),
            ("a bool", dict(timezone=[0.0, True, 1.0]), TypeError,
             "timezone[1] must be a zone name, a datetime.tzinfo or hours east of UTC, "
             "not bool"),
            ("no zone", dict(timezone=[0.0, 1.0, None]), TypeError,
             "timezone[2] must be a zone name, a datetime.tzinfo or hours east of UTC, "
             "not NoneType"),
            ("a naive tzinfo", dict(timezone=[0.0, NoOffset(), 1.0]), ValueError,
             "timezone[1]: the tzinfo gives no UTC offset for dates[0]"),
            ("one naive tzinfo for all", dict(timezone=NoOffset()), ValueError,
             "timezone: the tzinfo gives no UTC offset for dates[0]"),
            ("zones of another length", dict(timezone=[0.0, 1.0]), ValueError,
             "timezone has 2 zones for 3 sites: give one zone, or one per site"),
            ("a latitude", dict(latitude=[1.0, 2.0, 95.0]), ValueError,
             "latitude[2]: Latitude Not in valid range: -90 to 90 degrees, 95.000000"),
            ("a horizon", dict(horizon=[0.0, 91.0, 0.0]), ValueError,
             "horizon[1]: Horizon Not in valid range: -90 to 90 degrees, 91.000000"),
            ("a delta_t", dict(delta_t=[0.0, 0.0, 0.0, 9000.0]), ValueError,
             "delta_t[3]: Delta_t Not in valid range"),
            ("a date", dict(dates=["2024-01-01", "2023-02-29"]), ValueError,
             "dates[1]: not a date of the form 'YYYY-MM-DD'"),
            ("a year no tzinfo covers", dict(dates=["2024-01-01", "-0044-03-15"],
                                             timezone=[0.0, DENVER, 1.0]), ValueError,
             "timezone[1]: dates[1]: a datetime.tzinfo gives offsets for the years 1 to 9999"),
            ("a date column of another length", dict(delta_t=[60.0, 61.0]), ValueError,
             "delta_t has 2 elements but dates has 4"),
        ]
        for label, change, error, message in cases:
            arguments = dict(dates=dates, latitude=[1.0, 2.0, 3.0], longitude=0.0)
            arguments.update(change)
            with self.subTest(label):
                with self.assertRaises(error) as raised:
                    qorv.sun_events_grid(arguments.pop("dates"), arguments.pop("latitude"),
                                         arguments.pop("longitude"), **arguments)
                self.assertEqual(str(raised.exception)[:len(message)], message)


if __name__ == "__main__":
    unittest.main()
