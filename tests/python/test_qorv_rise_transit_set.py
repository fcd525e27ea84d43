"""qorv.sun_rise_transit_set: SPA's own sunrise, transit and sunset over columns of days."""
import array
import datetime
import math
import unittest
import zoneinfo
from typing import Any, Dict

import qorv
from reference_tables import not_finite, rows

EPOCH = datetime.date(1970, 1, 1)


def bits(column):
    return column.tobytes()


class AgreesWithSpa(unittest.TestCase):
    def test_reference_table(self):
        """The table's SPA_ZA_RTS and SPA_ALL rows with a Gregorian date that exists."""
        failures, checked = [], 0
        for row in rows("reference_all_public.csv"):
            if row["rc"] != "0" or row["function"] not in ("2", "3") or not_finite(row):
                continue
            try:
                day = datetime.date(int(row["year"]), int(row["month"]), int(row["day"]))
            except ValueError:
                continue
            if day < datetime.date(1582, 10, 15):
                continue
            checked += 1
            got = qorv.sun_rise_transit_set(
                [day], float(row["latitude"]), float(row["longitude"]),
                **{name: float(row[name]) for name in (
                    "timezone", "elevation", "pressure", "temperature", "delta_ut1", "delta_t",
                    "atmos_refract")})
            for column, field in (("sunrise", "sunrise"), ("transit", "suntransit"),
                                  ("sunset", "sunset")):
                want = float(row[field])
                value = getattr(got, column)[0]
                if want == -99999:
                    if not (math.isnan(value) and got.polar[0] != 0):
                        failures.append(f"{row['case_id']}: {column} {value!r}, polar day")
                elif abs(value - want) > 1e-6:
                    failures.append(f"{row['case_id']}: {column} {value!r} != {want!r}")
        self.assertGreater(checked, 500)
        self.assertFalse(failures, "\n".join(failures[:10]) + f"\n({len(failures)} failures)")

    def test_worked_example_day(self):
        """Golden, Colorado, 2003-10-17: SPA's local hours of the published example (the
        sunset is at 00:20:19 UTC on the 18th)."""
        got = qorv.sun_rise_transit_set(["2003-10-17"], 39.742476, -105.1786, timezone=-7.0,
                                        elevation=1830.14, pressure=820.0, temperature=11.0,
                                        delta_ut1=0.0, delta_t=67.0)
        midnight = datetime.datetime(2003, 10, 17, 7, tzinfo=datetime.timezone.utc).timestamp()
        for column, hours in (("sunrise", 6.21206660928), ("transit", 11.76804502943),
                              ("sunset", 17.33866651444)):
            with self.subTest(column):
                self.assertAlmostEqual(getattr(got, column)[0], hours, delta=1e-10)
                self.assertAlmostEqual(getattr(got, column + "_utc")[0],
                                       midnight + getattr(got, column)[0] * 3600, delta=1e-6)
        self.assertEqual(got.polar[0], 0)

    def test_polar_days(self):
        cases = [("midnight sun", "2023-06-21", 78.0, 1), ("polar night", "2023-12-21", 78.0, -1),
                 ("southern summer", "2023-12-21", -78.0, 1), ("the pole in June", "2023-06-21",
                                                                -89.9, -1),
                 ("an ordinary day", "2023-03-21", 78.0, 0)]
        got = qorv.sun_rise_transit_set([day for _, day, _, _ in cases],
                                        [latitude for _, _, latitude, _ in cases], 15.0,
                                        timezone=1.0)
        for i, (label, _, _, polar) in enumerate(cases):
            with self.subTest(label):
                self.assertEqual(got.polar[i], polar)
                for column in ("sunrise", "transit", "sunset", "sunrise_utc", "transit_utc",
                               "sunset_utc"):
                    self.assertEqual(math.isnan(getattr(got, column)[i]), polar != 0, column)
                self.assertFalse(math.isnan(got.equation_of_time[i]))

    def test_consecutive_days_across_the_calendar_switch_at_any_timezone(self):
        """Each transit a day after the last, 1582-10-15 included, at every timezone: a record
        whose day is read 10 days off moves its transit by about 150 s."""
        days = [datetime.date(1582, 10, 9) + datetime.timedelta(days=i) for i in range(12)]
        for timezone in range(-14, 15):
            with self.subTest(timezone=timezone):
                got = qorv.sun_rise_transit_set(days, 0.0, 0.0, timezone=float(timezone))
                steps = [b - a for a, b in zip(got.transit_utc, got.transit_utc[1:])]
                for step, next_step in zip(steps, steps[1:]):
                    self.assertAlmostEqual(step, 86386.0, delta=5.0)
                    self.assertAlmostEqual(next_step, step, delta=1.5)

    def test_same_bits_on_any_number_of_threads(self):
        days = [EPOCH + datetime.timedelta(days=i) for i in range(20000)]
        results = [qorv.sun_rise_transit_set(days, 52.0, 13.0, timezone=1.0, threads=threads)
                   for threads in (1, 2)]
        for name in qorv.SunRiseTransitSet._fields:
            self.assertEqual(bits(getattr(results[0], name)), bits(getattr(results[1], name)))


class Arguments(unittest.TestCase):
    def test_dates_and_texts_are_the_same_days(self):
        days = [datetime.date(1600, 2, 29), datetime.date(2000, 1, 1), datetime.date(2024, 7, 4)]
        as_dates = qorv.sun_rise_transit_set(days, 40.0, -105.0, timezone=-7.0)
        as_texts = qorv.sun_rise_transit_set([d.isoformat() for d in days], 40.0, -105.0,
                                             timezone=-7.0)
        self.assertEqual(bits(as_dates.sunrise), bits(as_texts.sunrise))
        self.assertEqual(bits(as_dates.equation_of_time), bits(as_texts.equation_of_time))

    def test_a_single_date_for_every_point(self):
        for label, date in (("date", datetime.date(2024, 6, 21)), ("text", "2024-06-21")):
            with self.subTest(label):
                got = qorv.sun_rise_transit_set(date, [40.0, 50.0], 0.0)
                want = qorv.sun_rise_transit_set(["2024-06-21"] * 2, [40.0, 50.0], 0.0)
                self.assertEqual(bits(got.sunrise), bits(want.sunrise))

    def test_a_zone_is_each_dates_offset_at_its_local_noon(self):
        """In a zone, each date's hours are those at its UTC offset at 12:00 local time: the
        standard and the daylight offset either side of a change, the day of the change
        its noon's. A dated offset for a zone that has changed its own, as Samoa skipped
        2011-12-30."""
        denver = zoneinfo.ZoneInfo("America/Denver")
        dates = ["2024-03-09", "2024-03-10", "2024-11-03", "2024-11-04"]
        hours = [-7.0, -6.0, -7.0, -7.0]  # at 12:00; the changes are at 02:00
        want = qorv.sun_rise_transit_set(dates, 39.74, -105.18, timezone=hours)
        for label, zone in (("name", "America/Denver"), ("tzinfo", denver)):
            with self.subTest(label):
                got = qorv.sun_rise_transit_set(dates, 39.74, -105.18, timezone=zone)
                for name in ("sunrise", "transit", "sunset", "sunrise_utc", "equation_of_time"):
                    self.assertEqual(bits(getattr(got, name)), bits(getattr(want, name)), name)
        samoa = qorv.sun_rise_transit_set(["2011-12-29", "2011-12-31"], -13.8, -171.8,
                                          timezone="Pacific/Apia")
        self.assertEqual(bits(samoa.transit), bits(qorv.sun_rise_transit_set(
            ["2011-12-29", "2011-12-31"], -13.8, -171.8, timezone=[-10.0, 14.0]).transit))
        with self.assertRaises(ValueError) as raised:
            qorv.sun_rise_transit_set(["2024-06-21"], 40.0, 0.0, timezone="Mars/Olympus")
        self.assertTrue(str(raised.exception).startswith("timezone: no time zone named"))

    def test_columns(self):
        got = qorv.sun_rise_transit_set(["2024-01-01", "0500-03-01"], [40.0, 30.0], 0.0)
        self.assertEqual(len(got.sunrise), 2)
        self.assertEqual(memoryview(got.sunrise).format, "d")
        self.assertEqual(memoryview(got.polar).format, "b")
        self.assertEqual(len(qorv.sun_rise_transit_set([], 40.0, 0.0).transit), 0)

    def test_errors(self):
        cases = [
            ("a date that does not exist", ["2023-02-29"], ValueError,
             "dates[0]: not a date of the form 'YYYY-MM-DD'"),
            ("not ISO", ["2023-2-3"], ValueError, "dates[0]: not a date of the form"),
            ("a datetime", [datetime.datetime(2023, 2, 3)], TypeError, "dates[0] is a datetime"),
            ("a number", [19000], TypeError, "dates[0] must be a datetime.date"),
            ("a single datetime", datetime.datetime(2023, 2, 3), TypeError,
             "dates is a datetime"),
            ("a single bad text", "2023-02-30", ValueError,
             "dates: not a date of the form 'YYYY-MM-DD'"),
            ("a number", 19000, TypeError, "dates must be a datetime.date, a 'YYYY-MM-DD' text"),
            ("a year out of range", ["7000-01-01"], ValueError,
             "dates[0]: Year Not in valid range: -2000 to 6000, 7000"),
        ]
        for label, dates, error, message in cases:
            with self.subTest(label):
                with self.assertRaises(error) as raised:
                    qorv.sun_rise_transit_set(dates, 40.0, 0.0)
                self.assertTrue(str(raised.exception).startswith(message), raised.exception)
        with self.assertRaises(ValueError) as raised:
            qorv.sun_rise_transit_set(["2023-02-03"] * 3, 40.0, 0.0, timezone=[0.0, 1.0, 19.0])
        self.assertTrue(str(raised.exception).startswith(
            "timezone[2]: Timezone Not in valid range: -18 to 18 hours, 19.000000"))

    def test_each_code_names_its_argument(self):
        for argument, bad in (("latitude", 95.0), ("longitude", 200.0), ("timezone", -19.0),
                              ("elevation", -7e6), ("pressure", 6000.0),
                              ("temperature", -300.0), ("delta_ut1", -1.5), ("delta_t", 9000.0),
                              ("atmos_refract", 10.0)):
            with self.subTest(argument):
                arguments: Dict[str, Any] = {"latitude": 10.0, "longitude": 20.0,
                                             argument: [0.0, 0.0, bad]}
                with self.assertRaises(ValueError) as raised:
                    qorv.sun_rise_transit_set(["2023-02-03"] * 3, **arguments)
                self.assertTrue(str(raised.exception).startswith(f"{argument}[2]: "),
                                raised.exception)


if __name__ == "__main__":
    unittest.main()
