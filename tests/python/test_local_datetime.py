"""The three ways of setting the local date-time, and reading it back."""
import datetime
import os
import time
import unittest

from _qorv import Algorithm, SPACalculator

MISMATCH = "Mismatched datetime string: '{}'"


def local_fields(dt):
    """The fields the machine's local clock shows for a naive datetime read as local time."""
    t = time.localtime(time.mktime(dt.timetuple()))
    return [t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec]


class Fresh(unittest.TestCase):
    def test_new_object(self):
        for cls in (Algorithm, SPACalculator):
            obj = cls()
            self.assertFalse(obj.has_set_local_datetime())
            self.assertEqual(obj.get_local_datetime(), [0, 0, 0, 0, 0, 0])


class ArraySetter(unittest.TestCase):
    def test_stored_unchecked(self):
        for value, expected in [
                ([2023, 2, 30, 25, 61, 99], [2023, 2, 30, 25, 61, 99]),
                ((2023, 6, 21, 12, 30, 45), [2023, 6, 21, 12, 30, 45]),
                (bytes([1, 2, 3, 4, 5, 6]), [1, 2, 3, 4, 5, 6]),
                (bytearray([6, 5, 4, 3, 2, 1]), [6, 5, 4, 3, 2, 1]),
                ([4294967295, 1, 1, 0, 0, 0], [4294967295, 1, 1, 0, 0, 0])]:
            with self.subTest(value=value):
                obj = Algorithm()
                obj.set_local_datetime(value)
                self.assertEqual(obj.get_local_datetime(), expected)
                self.assertTrue(obj.has_set_local_datetime())

    def test_values_that_fit_no_overload_keep_the_state(self):
        obj = Algorithm()
        obj.set_local_datetime([2000, 1, 2, 3, 4, 5])
        for value in ([-1, 1, 1, 0, 0, 0], [4294967296, 1, 1, 0, 0, 0],
                      [12.0, 1, 1, 0, 0, 0], [2023, 1, 1, 0, 0], [2023, 1, 1, 0, 0, 0, 0],
                      bytearray(b"2023-06-21 12:30:45"), bytearray(5), None, 20230621,
                      {"year": 2023}):
            with self.subTest(value=value):
                with self.assertRaises(TypeError):
                    obj.set_local_datetime(value)
                self.assertEqual(obj.get_local_datetime(), [2000, 1, 2, 3, 4, 5])
        self.assertTrue(obj.has_set_local_datetime())
        fresh = Algorithm()
        with self.assertRaises(TypeError):
            fresh.set_local_datetime([1, 2, 3])
        self.assertFalse(fresh.has_set_local_datetime())


class TextSetter(unittest.TestCase):
    ACCEPTED = [
        ("2023-06-21 12:30:45", [2023, 6, 21, 12, 30, 45]),
        ("2023-6-1 7:5:3", [2023, 6, 1, 7, 5, 3]),
        ("2023-06-21 12:30:45.9999999", [2023, 6, 21, 12, 30, 45]),
        ("2023-06-21 12:30:5.99999999", [2023, 6, 21, 12, 30, 6]),
        ("2023-06-21 12:30:45+09:00", [2023, 6, 21, 12, 30, 45]),
        ("2023-06-21 12:30:45Z", [2023, 6, 21, 12, 30, 45]),
        ("2023-06-21 12:30:45 and more", [2023, 6, 21, 12, 30, 45]),
        ("2023-06-21   12:30:45", [2023, 6, 21, 12, 30, 45]),
        ("2023-06-2112:30:45", [2023, 6, 21, 12, 30, 45]),
        ("2024-02-29 00:00:00", [2024, 2, 29, 0, 0, 0]),
        ("0000-01-01 00:00:00", [0, 1, 1, 0, 0, 0]),
        ("+2023-06-21 12:30:45", [2023, 6, 21, 12, 30, 45]),
        ("9999-12-31 23:59:59", [9999, 12, 31, 23, 59, 59]),
        ("-0044-03-15 12:00:00", [4294967252, 3, 15, 12, 0, 0]),
        (b"2023-06-21 12:30:45", [2023, 6, 21, 12, 30, 45]),
    ]
    REJECTED = ["2023-06-21T12:30:45", " 2023-06-21 12:30:45", "2023/06/21 12:30:45",
                "12345-01-01 00:00:00", "2023-02-29 00:00:00", "2023-04-31 00:00:00",
                "2023-06-21 24:00:00", "2023-06-21 12:60:00", "2023-06-21 12:30:60",
                "2023-06-21", "", "12:30:45 2023-06-21"]

    def test_accepted(self):
        for text, expected in self.ACCEPTED:
            with self.subTest(text=text):
                obj = Algorithm()
                obj.set_local_datetime(text)
                self.assertEqual(obj.get_local_datetime(), expected)
                self.assertTrue(obj.has_set_local_datetime())

    def test_rejected_with_the_text_in_the_message(self):
        for text in self.REJECTED:
            with self.subTest(text=text):
                obj = Algorithm()
                obj.set_local_datetime([1, 2, 3, 4, 5, 6])
                with self.assertRaises(ValueError) as caught:
                    obj.set_local_datetime(text)
                self.assertEqual(str(caught.exception), MISMATCH.format(text))
                self.assertEqual(obj.get_local_datetime(), [1, 2, 3, 4, 5, 6])
        fresh = Algorithm()
        with self.assertRaises(ValueError):
            fresh.set_local_datetime("")
        self.assertFalse(fresh.has_set_local_datetime())

    def test_negative_year_round_trips_through_the_array_setter(self):
        obj = Algorithm()
        obj.set_local_datetime("-0044-03-15 12:00:00")
        other = Algorithm()
        other.set_local_datetime(obj.get_local_datetime())
        self.assertEqual(other.get_local_datetime(), [4294967252, 3, 15, 12, 0, 0])


class DatetimeSetter(unittest.TestCase):
    def test_fields_as_the_local_clock_shows_them(self):
        for dt in (datetime.datetime(2023, 6, 21, 12, 30, 45, 999999),
                   datetime.datetime(2023, 1, 15, 0, 0, 0),
                   datetime.datetime(1969, 12, 31, 23, 59, 59, 500000)):
            with self.subTest(dt=dt):
                obj = Algorithm()
                obj.set_local_datetime(dt)
                self.assertEqual(obj.get_local_datetime(), local_fields(dt))

    def test_tzinfo_ignored(self):
        obj = Algorithm()
        aware = datetime.datetime(2023, 6, 21, 12, 0, tzinfo=datetime.timezone.utc)
        obj.set_local_datetime(aware)
        self.assertEqual(obj.get_local_datetime(), local_fields(aware.replace(tzinfo=None)))
        self.assertEqual(obj.get_local_datetime()[3], 12)

    def test_date_and_time(self):
        obj = Algorithm()
        obj.set_local_datetime(datetime.date(2023, 6, 21))
        self.assertEqual(obj.get_local_datetime(), [2023, 6, 21, 0, 0, 0])
        obj.set_local_datetime(datetime.time(12, 30))
        self.assertEqual(obj.get_local_datetime(), [1970, 1, 1, 12, 30, 0])


class ZoneFromTheEnvironment(unittest.TestCase):
    """The C library makes the instant and renders it back, so the stored fields are the ones
    Python's time module (the same C library) gives, for every form of TZ."""

    ZONES = [None, "UTC", "Europe/Berlin", ":America/Denver", "Asia/Kolkata",
             "Australia/Lord_Howe", ":/usr/share/zoneinfo/Asia/Tokyo", "JST-9",
             "EST5EDT,M3.2.0,M11.1.0", "posix/Europe/Berlin", "right/America/New_York"]
    VALUES = [datetime.datetime(1, 1, 1), datetime.datetime(100, 7, 4, 3, 2, 1),
              datetime.datetime(1600, 6, 21, 12), datetime.datetime(1677, 9, 20, 23, 59, 59),
              datetime.datetime(1893, 4, 1, 0, 5), datetime.datetime(1969, 12, 31, 23, 59, 59),
              datetime.datetime(2023, 3, 26, 2, 30), datetime.datetime(2023, 11, 5, 1, 30),
              datetime.datetime(2023, 6, 21, 12, 30, 45, 999999),
              datetime.datetime(2038, 7, 1, 12), datetime.datetime(2262, 4, 12),
              datetime.datetime(2500, 8, 15, 13, 14, 15), datetime.datetime(9999, 12, 31, 23, 59, 59),
              datetime.date(5000, 1, 1), datetime.date(1582, 10, 10), datetime.time(12, 30, 5),
              datetime.time(23, 59, 59, 999999)]

    def setUp(self):
        self.saved = os.environ.get("TZ")

    def tearDown(self):
        self.use_zone(self.saved)

    @staticmethod
    def use_zone(zone):
        if zone is None:
            os.environ.pop("TZ", None)
        else:
            os.environ["TZ"] = zone
        time.tzset()

    @staticmethod
    def oracle(value):
        if isinstance(value, datetime.time):
            value = datetime.datetime.combine(datetime.date(1970, 1, 1), value)
        try:
            return list(time.localtime(time.mktime(value.timetuple()))[:6])
        except (OverflowError, ValueError):
            return None  # beyond what the C library represents

    def test_stored_fields_equal_the_c_librarys_rendering(self):
        for zone in self.ZONES:
            self.use_zone(zone)
            for value in self.VALUES:
                expected = self.oracle(value)
                if expected is None:
                    continue
                with self.subTest(zone=zone, value=value):
                    obj = Algorithm()
                    obj.set_local_datetime(value)
                    self.assertEqual(obj.get_local_datetime(), expected)

    def test_wall_clock_survives_away_from_daylight_saving_changes(self):
        for zone in ("Europe/Berlin", ":America/Denver", "Asia/Kolkata", "UTC", "JST-9",
                     "EST5EDT,M3.2.0,M11.1.0"):
            self.use_zone(zone)
            for fields in ([2023, 6, 21, 12, 0, 0], [2023, 1, 21, 12, 0, 0],
                           [2038, 7, 1, 12, 0, 0], [1600, 6, 21, 12, 0, 0],
                           [9999, 12, 31, 23, 59, 59]):
                with self.subTest(zone=zone, fields=fields):
                    obj = Algorithm()
                    obj.set_local_datetime(datetime.datetime(*fields))
                    self.assertEqual(obj.get_local_datetime(), fields)


if __name__ == "__main__":
    unittest.main()
