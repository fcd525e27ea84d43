"""qorv.sun_events: each instant a root of sun_position's own elevation in the local day of the
zone given, the local day by zoneinfo, the arguments and their errors. (The search against an
independent dense one, the polar circles and events seconds from midnight included, is in
tests/cpp/test_sun_events.cpp.)"""
import array
import datetime
import importlib
import math
import random
import unittest
import zoneinfo

import qorv

DENVER = zoneinfo.ZoneInfo("America/Denver")
CROSSINGS = [("sunrise", None, 1), ("sunset", None, -1), ("civil_dawn", -6.0, 1),
             ("civil_dusk", -6.0, -1), ("nautical_dawn", -12.0, 1),
             ("nautical_dusk", -12.0, -1), ("astronomical_dawn", -18.0, 1),
             ("astronomical_dusk", -18.0, -1)]


def bits(column):
    return column.tobytes()


def midnight(day, zone):
    """The first instant of the local date in the zone, by zoneinfo (fold=0)."""
    return datetime.datetime.combine(day, datetime.time(), zone).timestamp()


class RootsOfSunPosition(unittest.TestCase):
    def test_every_event_is_a_root_of_the_elevation(self):
        """At latitudes from pole to pole, the polar circles included, every instant is within
        0.01 s of motion (or 1e-6 degrees) of the threshold on sun_position's elevation, lies
        in its local day, and rises or sets as its column says."""
        rng = random.Random(18)
        latitudes = [-90.0, -89.9, -78.0, -67.0, -66.56, -61.0, -30.0, 0.0, 39.74, 61.0,
                     65.8, 66.56, 67.2, 78.0, 89.9, 90.0]
        days = [datetime.date(2024, 1, 1) + datetime.timedelta(days=d) for d in range(0, 366, 5)]
        checked, failures = 0, []
        for latitude in latitudes:
            longitude = rng.uniform(-180.0, 180.0)
            hours = round(longitude / 15.0)
            got = qorv.sun_events(days, latitude, longitude, timezone=hours, elevation=300.0,
                                  delta_t=69.0)
            for name, threshold, direction in CROSSINGS:
                level = -(0.26667 + 0.5667) if threshold is None else threshold
                instants = [t for t in getattr(got, name) if not math.isnan(t)]
                probes = [t + offset for t in instants for offset in (-0.5, 0.0, 0.5)]
                sun = qorv.sun_position(probes, latitude, longitude, elevation=300.0,
                                        delta_t=69.0)
                elevation = [90.0 - z for z in sun.geometric_zenith]
                for k, t in enumerate(instants):
                    checked += 1
                    before, at, after = elevation[3 * k:3 * k + 3]
                    rate = after - before
                    local = datetime.datetime.fromtimestamp(
                        t, datetime.timezone(datetime.timedelta(hours=hours))).date()
                    if abs(at - level) > max(abs(rate) * 0.01, 1e-6):
                        failures.append(f"{latitude} {name} {t}: {at} against {level}")
                    elif rate * direction < 0 and abs(rate) > 1e-6:
                        failures.append(f"{latitude} {name} {t}: moves the other way")
                    elif local not in days:
                        failures.append(f"{latitude} {name} {t}: on {local}")
        self.assertGreater(checked, 5000)
        self.assertFalse(failures, "\n".join(failures[:10]))

    def test_noon_elevation_is_sun_positions_at_solar_noon(self):
        days = ["2024-03-20", "2024-06-21", "2024-12-21"]
        for latitude in (-89.0, 0.0, 39.74, 78.0):
            with self.subTest(latitude=latitude):
                got = qorv.sun_events(days, latitude, -105.18, timezone=-7.0)
                sun = qorv.sun_position(got.solar_noon, latitude, -105.18)
                self.assertEqual(list(got.noon_elevation), [90.0 - z for z in sun.zenith])

    def test_the_default_horizon_follows_each_points_atmos_refract(self):
        """horizon=None is -(0.26667 + atmos_refract) of the point itself, not of the default
        refraction: the same bits as that horizon given."""
        days = ["2024-03-20", "2024-06-21", "2024-09-22"]
        for atmos_refract in (0.0, 1.2, [0.0, 0.5667, 1.2]):
            with self.subTest(atmos_refract=atmos_refract):
                levels = atmos_refract if isinstance(atmos_refract, list) else [atmos_refract]
                horizon = [-(0.26667 + refraction) for refraction in levels]
                got = qorv.sun_events(days, 61.0, 25.0, timezone=2.0,
                                      atmos_refract=atmos_refract)
                given = qorv.sun_events(days, 61.0, 25.0, timezone=2.0,
                                        atmos_refract=atmos_refract, horizon=horizon)
                for name in qorv.SunEvents._fields:
                    self.assertEqual(bits(getattr(got, name)), bits(getattr(given, name)), name)
                if levels[0] == 0.0:  # the sun's centre up later than at the default refraction
                    usual = qorv.sun_events(days, 61.0, 25.0, timezone=2.0)
                    self.assertGreater(got.sunrise[0], usual.sunrise[0] + 60.0)

    def test_solar_noon_on_polar_days_and_nights(self):
        got = qorv.sun_events(["2024-06-21", "2024-12-21"], 85.0, 15.0, timezone=1.0)
        self.assertEqual(list(got.polar), [1, -1])
        self.assertFalse(any(math.isnan(t) for t in got.solar_noon))
        self.assertEqual(list(got.day_length), [86400.0, 0.0])
        for name, _, _ in CROSSINGS[:2]:
            self.assertTrue(all(math.isnan(t) for t in getattr(got, name)))

    def test_same_bits_on_any_number_of_threads(self):
        days = [datetime.date(2000, 1, 1) + datetime.timedelta(days=d) for d in range(3000)]
        latitudes = [(-89.0 + 178.0 * (d % 97) / 96) for d in range(3000)]
        results = [qorv.sun_events(days, latitudes, 15.0, timezone=DENVER, threads=threads)
                   for threads in (1, 2, None, 10**30)]
        for result in results[1:]:
            for name in qorv.SunEvents._fields:
                self.assertEqual(bits(getattr(result, name)), bits(getattr(results[0], name)),
                                 name)


class LocalDays(unittest.TestCase):
    def test_daylight_saving_days_are_23_and_25_hours(self):
        """A polar day there is the whole local day; a polar night none of it."""
        days = ["2024-03-10", "2024-11-03", "2024-07-01"]
        south = qorv.sun_events(days, -89.5, -105.0, timezone="America/Denver")
        self.assertEqual(list(south.day_length), [82800.0, 90000.0, 0.0])
        self.assertEqual(list(south.polar), [1, 1, -1])
        north = qorv.sun_events(days, 89.5, -105.0, timezone="America/Denver")
        self.assertEqual(list(north.day_length), [0.0, 0.0, 86400.0])

    def test_events_lie_in_the_zones_local_day(self):
        days = [datetime.date(2024, 1, 1) + datetime.timedelta(days=d) for d in range(366)]
        got = qorv.sun_events(days, 39.74, -105.18, timezone=DENVER)
        for i, day in enumerate(days):
            start, end = midnight(day, DENVER), midnight(day + datetime.timedelta(days=1),
                                                         DENVER)
            for name in qorv.SunEvents._fields[:9]:
                t = getattr(got, name)[i]
                self.assertTrue(start <= t < end, f"{day} {name}")
                self.assertEqual(datetime.datetime.fromtimestamp(t, DENVER).date(), day)

    def test_the_forms_of_a_timezone(self):
        """A name, a ZoneInfo, a fixed-offset tzinfo and hours are the same local day where
        they agree on the offset; a DST day differs from the fixed offset."""
        winter = ["2024-01-15", "2024-02-01"]
        forms = [("name", "America/Denver"), ("ZoneInfo", DENVER),
                 ("fixed tzinfo", datetime.timezone(datetime.timedelta(hours=-7))),
                 ("hours", -7.0), ("hours column", [-7.0, -7.0]),
                 ("hours buffer", array.array("d", [-7.0]))]
        want = qorv.sun_events(winter, 39.74, -105.18, timezone=-7)
        for label, zone in forms:
            with self.subTest(label):
                got = qorv.sun_events(winter, 39.74, -105.18, timezone=zone)
                for name in qorv.SunEvents._fields:
                    self.assertEqual(bits(getattr(got, name)), bits(getattr(want, name)), name)
        summer_zone = qorv.sun_events(["2024-07-01"], 39.74, -105.18, timezone=DENVER)
        summer_fixed = qorv.sun_events(["2024-07-01"], 39.74, -105.18, timezone=-7.0)
        # the same sunrise, found in a local day that starts an hour earlier in the zone (MDT)
        self.assertAlmostEqual(summer_zone.sunrise[0], summer_fixed.sunrise[0], delta=0.01)

    def test_a_midnight_the_zone_skips(self):
        """America/Havana went from 23:59:59 to 01:00 on 2024-03-10: the local day begins at
        01:00 CDT and is 23 hours long."""
        havana = zoneinfo.ZoneInfo("America/Havana")
        polar = qorv.sun_events(["2024-03-10"], -89.5, -82.4, timezone=havana)
        self.assertEqual(polar.day_length[0], 82800.0)
        start = datetime.datetime(2024, 3, 10, 1, tzinfo=havana).timestamp()
        self.assertEqual(midnight(datetime.date(2024, 3, 10), havana), start)


def zone_kinds(name):
    """The zone of that name from every library installed: zoneinfo, pytz (pandas 1.5's tz and
    pvlib's), dateutil, and a pandas index's tz."""
    kinds = [("ZoneInfo", zoneinfo.ZoneInfo(name))]
    for module, make in (("pytz", lambda m: m.timezone(name)),
                         ("dateutil.tz", lambda m: m.gettz(name)),
                         ("pandas", lambda m: m.DatetimeIndex([], tz=name).tz)):
        try:
            library = importlib.import_module(module)
        except ImportError:
            continue
        kinds.append((module, make(library)))
    return kinds


def first_instant(day, zone):
    """The first instant whose local date in the zone is `day`: local midnight (the earlier of
    two), or where the zone skips it, the jump, found by bisection on whole seconds."""
    def local_date(seconds):
        return datetime.datetime.fromtimestamp(seconds, zone).date()

    found = [u for u in (datetime.datetime.combine(day, datetime.time(fold=f), zone).timestamp()
                         for f in (0, 1)) if local_date(u) == day
             and datetime.datetime.fromtimestamp(u, zone).time() == datetime.time()]
    if found:
        return min(found)
    below, above = midnight(day, zone) - 86400, midnight(day, zone) + 86400
    while above - below > 1:
        middle = (below + above) // 2
        below, above = (below, middle) if local_date(middle) >= day else (middle, above)
    return above


# The zones of the table: their DST, half-hour and 45-minute offsets, a negative DST
# (Dublin), a day skipped by the date line (Kiritimati in 1994), midnights skipped or shown
# twice (Santiago, Casablanca), a site for each.
ZONES = [("Europe/Berlin", 52.5, 13.4), ("America/Denver", 39.74, -105.18),
         ("Australia/Lord_Howe", -31.55, 159.08), ("Pacific/Chatham", -43.95, -176.55),
         ("Asia/Kolkata", 22.57, 88.36), ("America/St_Johns", 47.56, -52.71),
         ("Pacific/Kiritimati", 1.87, -157.4), ("Africa/Casablanca", 33.57, -7.59),
         ("Europe/Dublin", 53.35, -6.26), ("UTC", 0.0, 0.0), ("America/Santiago", -33.45, -70.67),
         ("America/Havana", 23.13, -82.38)]


def change_days(zone, first, last):
    """The dates from `first` to `last` on which the zone's offset at UTC midnight changes, with
    the day before each."""
    utc = datetime.timezone.utc
    days, day = [], first
    previous = datetime.datetime.combine(day, datetime.time(), utc).astimezone(zone).utcoffset()
    while day < last:
        day += datetime.timedelta(days=1)
        offset = datetime.datetime.combine(day, datetime.time(), utc).astimezone(
            zone).utcoffset()
        if offset != previous:
            days += [day - datetime.timedelta(days=2), day - datetime.timedelta(days=1), day]
        previous = offset
    return days


class ZoneKinds(unittest.TestCase):
    def test_every_kind_of_zone_gives_the_names_bits(self):
        """Over 2024, the 1950s' days of change and 1994's, a zone's name, ZoneInfo, pytz,
        dateutil and pandas zones, and datetime.timezone where the offset holds, give the
        same bits in sun_events and sun_rise_transit_set; the polar day lasts from the
        first instant of the local date to the next date's."""
        year = [datetime.date(2024, 1, 1) + datetime.timedelta(days=d) for d in range(367)]
        for name, latitude, longitude in ZONES:
            zone = zoneinfo.ZoneInfo(name)
            days = sorted(set(year + change_days(zone, datetime.date(1950, 1, 1),
                                                 datetime.date(1960, 1, 1))
                              + change_days(zone, datetime.date(1994, 1, 1),
                                            datetime.date(1995, 2, 1))))
            pole = [89.5 if 4 <= day.month <= 8 else -89.5 for day in days]
            want_events = [qorv.sun_events(days, place, longitude, timezone=name)
                           for place in (pole, latitude)]
            want_noons = qorv.sun_rise_transit_set(days, latitude, longitude, timezone=name)
            offsets = {datetime.datetime.combine(day, datetime.time(12), zone).utcoffset()
                       for day in days[:367]}
            kinds = zone_kinds(name)
            if len(offsets) == 1:
                kinds.append(("datetime.timezone", datetime.timezone(offsets.pop())))
            for kind, tzinfo in kinds:
                with self.subTest(name, kind=kind):
                    checked = days if kind != "datetime.timezone" else days[:367]
                    for place, want in zip((pole, latitude), want_events):
                        got = qorv.sun_events(checked, place if place is latitude else
                                              place[:len(checked)], longitude, timezone=tzinfo)
                        for column in qorv.SunEvents._fields:
                            self.assertEqual(bits(getattr(got, column)),
                                             bits(getattr(want, column)[:len(checked)]), column)
                    got = qorv.sun_rise_transit_set(checked, latitude, longitude,
                                                    timezone=tzinfo)
                    for column in qorv.SunRiseTransitSet._fields:
                        self.assertEqual(bits(getattr(got, column)),
                                         bits(getattr(want_noons, column)[:len(checked)]),
                                         column)
            with self.subTest(name, kind="the local days"):
                polar = want_events[0]
                for i, day in enumerate(days):
                    if polar.polar[i] == 1:
                        start = first_instant(day, zone)
                        self.assertEqual(polar.day_length[i],
                                         first_instant(day + datetime.timedelta(days=1), zone)
                                         - start, day)

    def test_before_a_zones_first_change_each_library_keeps_its_own_offset(self):
        """Berlin in 1890 kept local mean time: +0:53:28 by zoneinfo and dateutil, +0:53 by
        pytz, whole minutes."""
        day = datetime.date(1890, 6, 1)
        for kind, tzinfo in zone_kinds("Europe/Berlin"):
            with self.subTest(kind):
                noon = tzinfo.fromutc(datetime.datetime(1890, 6, 1, 11, tzinfo=tzinfo))
                got = qorv.sun_rise_transit_set([day], 52.5, 13.4, timezone=tzinfo)
                transit_utc = got.transit_utc[0] - (day - datetime.date(1970, 1, 1)).days * 86400
                self.assertAlmostEqual(got.transit[0] * 3600 - transit_utc,
                                       noon.utcoffset().total_seconds(), delta=1e-6)


class Errors(unittest.TestCase):
    def check(self, cases):
        for label, call, error, message in cases:
            with self.subTest(label):
                with self.assertRaises(error) as raised:
                    call()
                self.assertEqual(str(raised.exception)[:len(message)], message)

    def test_bad_elements_and_arguments(self):
        latitudes = [40.0] * 5
        latitudes[3] = 95.0
        self.check([
            ("an unknown zone name", lambda: qorv.sun_events(
                ["2024-01-01"], 40.0, 0.0, timezone="Mars/Olympus_Mons"), ValueError,
             "timezone: no time zone named 'Mars/Olympus_Mons'"),
            ("a malformed zone name", lambda: qorv.sun_events(
                ["2024-01-01"], 40.0, 0.0, timezone="../etc/passwd"), ValueError,
             "timezone: no time zone named '../etc/passwd'"),
            ("a latitude", lambda: qorv.sun_events(["2024-01-01"] * 5, latitudes, 0.0),
             ValueError, "latitude[3]: Latitude Not in valid range: -90 to 90 degrees, "
             "95.000000"),
            ("hours out of range", lambda: qorv.sun_events(
                ["2024-01-01"] * 3, 40.0, 0.0, timezone=[0.0, 1.0, 19.0]), ValueError,
             "timezone[2]: Timezone Not in valid range: -18 to 18 hours, 19.000000"),
            ("a horizon", lambda: qorv.sun_events(
                ["2024-01-01"] * 2, 40.0, 0.0, horizon=[0.0, math.nan]), ValueError,
             "horizon[1]: Horizon Not in valid range: -90 to 90 degrees, nan"),
            ("a date", lambda: qorv.sun_events(["2024-01-01", "2023-02-29"], 40.0, 0.0),
             ValueError, "dates[1]: not a date of the form 'YYYY-MM-DD'"),
            ("a year out of range", lambda: qorv.sun_events(["7000-01-01"], 40.0, 0.0),
             ValueError, "dates[0]: Year Not in valid range: -2000 to 6000, 7000"),
            ("a year no tzinfo covers", lambda: qorv.sun_events(
                ["2024-01-01", "-0044-03-15"], 40.0, 0.0, timezone=DENVER), ValueError,
             "dates[1]: a datetime.tzinfo gives offsets for the years 1 to 9999 only"),
            ("the last date a tzinfo holds, beyond SPA's years", lambda: qorv.sun_events(
                ["9999-12-31"], 0.0, 0.0, timezone="UTC"), ValueError,
             "dates[0]: Year Not in valid range: -2000 to 6000, 9999"),
            ("lengths", lambda: qorv.sun_events(["2024-01-01"] * 3, [1.0, 2.0], 0.0),
             ValueError, "latitude has 2 elements but dates has 3"),
            ("hours of another length", lambda: qorv.sun_events(
                ["2024-01-01"] * 3, 1.0, 0.0, timezone=[1.0, 2.0]), ValueError,
             "timezone has 2 elements but dates has 3"),
            ("no timezone", lambda: qorv.sun_events(["2024-01-01"], 1.0, 0.0, timezone=None),
             TypeError, "timezone must be a number"),
            ("a naive tzinfo", lambda: qorv.sun_events(["2024-01-01"], 1.0, 0.0,
                                                       timezone=NoOffset()),
             ValueError, "timezone: the tzinfo gives no UTC offset for dates[0]"),
            ("no threads", lambda: qorv.sun_events(["2024-01-01"], 1.0, 0.0, threads=0),
             ValueError, "threads must be None or a positive int"),
        ])

    def test_empty_and_single_columns(self):
        self.assertEqual(len(qorv.sun_events([], 40.0, 0.0).sunrise), 0)
        many_sites = qorv.sun_events(["2024-06-21"], [0.0, 40.0, 80.0], 0.0)
        self.assertEqual(list(many_sites.polar), [0, 0, 1])
        self.assertEqual(memoryview(many_sites.polar).format, "b")
        self.assertEqual(memoryview(many_sites.day_length).format, "d")


class NoOffset(datetime.tzinfo):
    def utcoffset(self, dt):
        return None


if __name__ == "__main__":
    unittest.main()
