"""SPACalculator through Python: results, state errors, messages and subclasses."""
import math
import sys
import unittest

from _qorv import Algorithm, SPACalculator
from reference_tables import rows
from worked_example import OBSERVATORY, RESULT, WHEN


# Fixed text and the observatory field whose value follows it, per validation code.
MESSAGES = {
    1: ("Year Not in valid range: -2000 to 6000, ", None),
    2: ("Month Not in valid range: 1 to 12, ", None),
    3: ("Day Not in valid range: 1 to 31, ", None),
    4: ("Hour Not in valid range: 0 to 24, ", None),
    5: ("Minute Not in valid range: 0 to 59, ", None),
    6: ("Second Not in valid range: 0 to <60, ", None),
    7: ("Delta_t Not in valid range: -8000 to 8000 seconds, ", "delta_t"),
    8: ("Timezone Not in valid range: -18 to 18 hours, ", "timezone"),
    9: ("Longitude Not in valid range: -180 to 180 degrees, ", "longitude"),
    10: ("Latitude Not in valid range: -90 to 90 degrees, ", "latitude"),
    11: ("Elevation Not in valid range: -6500000 or higher meters, ", "elevation"),
    12: ("Pressure Not in valid range: 0 to 5000 millibars, ", "pressure"),
    13: ("Temperature Not in valid range: -273 to 6000 degrees Celsius, ", "temperature"),
    16: ("Atmos_Refract Not in valid range: -5 to 5 degrees, ", "atmos_refract"),
    17: ("Delta_ut1 Not in valid range: -1 to 1 second (exclusive), ", "delta_ut1"),
}
DATE_FIELDS = ["year", "month", "day", "hour", "minute", "second"]
CODE_OF_FIELD = {"year": 1, "month": 2, "day": 3, "hour": 4, "minute": 5, "second": 6,
                 "delta_t": 7, "timezone": 8, "longitude": 9, "latitude": 10, "elevation": 11,
                 "pressure": 12, "temperature": 13, "atmos_refract": 16, "delta_ut1": 17}


def worked_calculator(cls=SPACalculator):
    calc = cls()
    calc.set_observatory(**OBSERVATORY)
    calc.set_local_datetime(WHEN)
    return calc


def expected_message(code, fields, observatory):
    text, field = MESSAGES[code]
    if field is not None:
        return text + "%f" % observatory[field]
    value = fields[code - 1]
    signed = value - (1 << 32) if value >= 1 << 31 else value
    return text + ("%f" % value if code == 6 else str(signed))


class Computation(unittest.TestCase):
    def test_worked_example(self):
        result = worked_calculator().calc_sun_position()
        self.assertEqual(len(result), 3)
        for got, want in zip(result, RESULT):
            self.assertAlmostEqual(got, want, delta=1e-6)

    def test_base_binding_reaches_the_calculator(self):
        self.assertEqual(Algorithm.calc_sun_position(worked_calculator()),
                         worked_calculator().calc_sun_position())

    def test_second_computation_uses_the_new_state(self):
        calc = worked_calculator()
        first = calc.calc_sun_position()
        calc.set_local_datetime("2003-10-17 00:30:30")
        second = calc.calc_sun_position()
        self.assertGreater(second[0], 90.0)
        self.assertAlmostEqual(second[2] - first[2], -0.5, delta=1e-9)

    def test_name(self):
        self.assertEqual(SPACalculator().name, "SPA")
        with self.assertRaises(TypeError):
            SPACalculator().name()


class StateErrors(unittest.TestCase):
    def test_order_of_the_checks(self):
        cases = [((), "Observatory is unset"), (("time",), "Observatory is unset"),
                 (("place",), "Local datetime is unset")]
        for given, message in cases:
            with self.subTest(given=given):
                calc = SPACalculator()
                if "place" in given:
                    calc.set_observatory(latitude=10.0)
                if "time" in given:
                    calc.set_local_datetime(WHEN)
                with self.assertRaises(RuntimeError) as caught:
                    calc.calc_sun_position()
                self.assertEqual(str(caught.exception), message)
                self.assertEqual(calc.get_observatory(), {"latitude": 10.0} if given == (
                    "place",) else {})

    def test_missing_fields_are_added_with_zero(self):
        for when, rejected in ((WHEN, False), ([7000, 1, 1, 0, 0, 0], True)):
            with self.subTest(rejected=rejected):
                calc = SPACalculator()
                calc.set_observatory(latitude=40.0)
                calc.set_local_datetime(when)
                if rejected:
                    with self.assertRaises(ValueError):
                        calc.calc_sun_position()
                else:
                    self.assertEqual(len(calc.calc_sun_position()), 3)
                expected = dict.fromkeys(Algorithm.OBS_FIELDS, 0.0)
                expected["latitude"] = 40.0
                self.assertEqual(calc.get_observatory(), expected)


class ValidationMessages(unittest.TestCase):
    def test_message_formats(self):
        cases = [
            ([2003, 10, 17, 12, 30, 60], {}, "Second Not in valid range: 0 to <60, 60.000000"),
            ([7000, 10, 17, 12, 30, 30], {}, "Year Not in valid range: -2000 to 6000, 7000"),
            ([4294964796, 10, 17, 12, 30, 30], {},
             "Year Not in valid range: -2000 to 6000, -2500"),
            ([2003, 10, 17, 4294967295, 30, 30], {}, "Hour Not in valid range: 0 to 24, -1"),
            (WHEN, {"longitude": 200},
             "Longitude Not in valid range: -180 to 180 degrees, 200.000000"),
            (WHEN, {"pressure": float("nan")},
             "Pressure Not in valid range: 0 to 5000 millibars, nan"),
            (WHEN, {"elevation": float("inf")},
             "Elevation Not in valid range: -6500000 or higher meters, inf"),
            (WHEN, {"delta_ut1": 1},
             "Delta_ut1 Not in valid range: -1 to 1 second (exclusive), 1.000000"),
        ]
        for when, change, message in cases:
            with self.subTest(message=message):
                calc = worked_calculator()
                calc.set_observatory(**change)
                calc.set_local_datetime(when)
                with self.assertRaises(ValueError) as caught:
                    calc.calc_sun_position()
                self.assertEqual(str(caught.exception), message)
                # the object stays usable
                calc.set_observatory(**OBSERVATORY)
                calc.set_local_datetime(WHEN)
                self.assertAlmostEqual(calc.calc_sun_position()[0], RESULT[0],
                                       delta=1e-6)


class ReferenceTable(unittest.TestCase):
    """Every row that six unsigned fields can express, fed through the Python surface."""

    def test_rows(self):
        failures, checked = [], 0
        for row in rows("reference_public.csv"):
            second = float(row["second"])
            if not (math.isfinite(second) and second == int(second) and second >= 0):
                continue
            checked += 1
            failure = self.check_row(row)
            if failure:
                failures.append(f"{row['case_id']}: {failure}")
        self.assertGreater(checked, 3000)
        self.assertFalse(failures, "\n".join(failures[:10]) + f"\n({len(failures)} failures)")

    @staticmethod
    def check_row(row):
        fields = [int(row[f]) % (1 << 32) for f in DATE_FIELDS[:5]] + [int(float(row["second"]))]
        observatory = {name: float(row[name]) for name in Algorithm.OBS_FIELDS}
        code = int(row["rc"])
        kind = row["kind"].split(":")
        if kind[0] in ("nan", "posinf", "neginf"):
            code = CODE_OF_FIELD.get(kind[1], code)
        calc = SPACalculator()
        calc.set_observatory(observatory)
        calc.set_local_datetime(fields)
        try:
            zenith, azimuth, jd = calc.calc_sun_position()
        except ValueError as error:
            if code == 0:
                return f"rejected: {error}"
            want = expected_message(code, fields, observatory)
            return None if str(error) == want else f"message {error!r}, expected {want!r}"
        if code != 0:
            return f"accepted, expected code {code}"
        want_zenith, want_azimuth = float(row["zenith"]), float(row["azimuth"])
        azimuth_error = abs((azimuth - want_azimuth + 180.0) % 360.0 - 180.0)
        if abs(zenith - want_zenith) > 1e-6:
            return f"zenith {zenith!r} != {want_zenith!r}"
        if azimuth_error * abs(math.sin(math.radians(want_zenith))) > 1e-6:
            return f"azimuth {azimuth!r} != {want_azimuth!r}"
        if abs(jd - float(row["jd"])) > 1e-9:
            return f"jd {jd!r} != {row['jd']}"
        return None


class Subclasses(unittest.TestCase):
    def test_subclass_without_definitions_falls_back(self):
        class Plain(SPACalculator):
            pass

        limit = sys.getrecursionlimit()
        sys.setrecursionlimit(100)
        try:
            self.assertEqual(Plain().name, "SPA")
        finally:
            sys.setrecursionlimit(limit)
        with self.assertRaises(RuntimeError) as caught:
            Plain().calc_sun_position()
        self.assertEqual(str(caught.exception), "Observatory is unset")
        self.assertEqual(worked_calculator(Plain).calc_sun_position(),
                         worked_calculator().calc_sun_position())

    def test_super_plus_a_value(self):
        class Extended(SPACalculator):
            def calc_sun_position(self):
                return super().calc_sun_position() + [7]

        obj = worked_calculator(Extended)
        direct = obj.calc_sun_position()
        self.assertEqual(len(direct), 4)
        self.assertEqual(direct[3], 7)
        through_binding = SPACalculator.calc_sun_position(obj)
        self.assertEqual(through_binding, direct)
        self.assertTrue(all(type(value) is float for value in through_binding))

    def test_name_method_with_super(self):
        class Prefixed(SPACalculator):
            def name(self):
                return "my-" + super().name

        obj = Prefixed()
        self.assertEqual(obj.name(), "my-SPA")
        self.assertEqual(SPACalculator.name.fget(obj), "my-SPA")

    def test_algorithm_object_is_not_a_calculator(self):
        with self.assertRaises(TypeError):
            SPACalculator.calc_sun_position(Algorithm())
        with self.assertRaises(TypeError):
            SPACalculator.name.fget(Algorithm())


if __name__ == "__main__":
    unittest.main()
