"""Setting and reading the observatory from Python."""
import math
import unittest

from _qorv import Algorithm, SPACalculator

FIELDS = ["longitude", "latitude", "elevation", "timezone", "delta_ut1", "delta_t",
          "pressure", "temperature", "atmos_refract"]


class ObsFields(unittest.TestCase):
    def test_same_nine_names_everywhere_and_a_new_list_each_read(self):
        for source in (Algorithm, SPACalculator, Algorithm(), SPACalculator()):
            with self.subTest(source=source):
                self.assertEqual(source.OBS_FIELDS, FIELDS)
        first = Algorithm.OBS_FIELDS
        first.append("extra")
        self.assertIsNot(Algorithm.OBS_FIELDS, first)
        self.assertEqual(Algorithm.OBS_FIELDS, FIELDS)


class SetObservatory(unittest.TestCase):
    def setUp(self):
        self.obj = Algorithm()

    def test_new_object(self):
        self.assertFalse(self.obj.has_set_observatory())
        self.assertEqual(self.obj.get_observatory(), {})

    def test_calls_that_store_nothing(self):
        for call in (lambda: self.obj.set_observatory(), lambda: self.obj.set_observatory({}),
                     lambda: self.obj.set_observatory(altitude=3),
                     lambda: self.obj.set_observatory({"altitude": 3.0, "Longitude": 1.0})):
            call()
        self.assertFalse(self.obj.has_set_observatory())
        self.assertEqual(self.obj.get_observatory(), {})

    def test_keyword_values_convert_and_merge(self):
        self.obj.set_observatory(longitude=10)
        self.assertTrue(self.obj.has_set_observatory())
        self.assertEqual(self.obj.get_observatory(), {"longitude": 10.0})
        self.assertIs(type(self.obj.get_observatory()["longitude"]), float)
        self.obj.set_observatory(latitude=True, altitude="ignored")
        self.obj.set_observatory(longitude=-3.5)
        observatory = self.obj.get_observatory()
        self.assertEqual(list(observatory), ["latitude", "longitude"])
        self.assertEqual(observatory, {"latitude": 1.0, "longitude": -3.5})

    def test_full_map_iterates_in_byte_order(self):
        self.obj.set_observatory(**{name: float(i) for i, name in enumerate(FIELDS)})
        self.assertEqual(list(self.obj.get_observatory()), sorted(FIELDS))

    def test_keyword_value_that_does_not_convert(self):
        for kwargs in ({"longitude": "10"}, {"longitude": 5, "pressure": "x"},
                       {"pressure": "x", "longitude": 5}, {"longitude": None}):
            with self.subTest(kwargs=kwargs):
                obj = Algorithm()
                with self.assertRaises(RuntimeError):
                    obj.set_observatory(**kwargs)
                expected = {"longitude": 5.0} if kwargs.get("longitude") == 5 else {}
                self.assertEqual(obj.get_observatory(), expected)
                self.assertFalse(obj.has_set_observatory())

    def test_dict_form(self):
        self.obj.set_observatory({"longitude": 1, b"latitude": 2.5, "other": 7.0})
        self.assertEqual(self.obj.get_observatory(), {"latitude": 2.5, "longitude": 1.0})
        self.assertTrue(self.obj.has_set_observatory())

    def test_nan_and_out_of_range_values_are_stored(self):
        self.obj.set_observatory({"latitude": float("nan"), "longitude": 1e300})
        self.assertTrue(math.isnan(self.obj.get_observatory()["latitude"]))
        self.assertTrue(self.obj.has_set_observatory())

    def test_arguments_that_fit_no_overload(self):
        self.obj.set_observatory(longitude=1.0)
        for args, kwargs in [(({"other": "str"},), {}), (({"longitude": "1"},), {}),
                             (([("longitude", 1.0)],), {}), (({"longitude": 1.0},),
                                                             {"latitude": 2.0}),
                             (({}, {}), {}), ((None,), {})]:
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError):
                    self.obj.set_observatory(*args, **kwargs)
                self.assertEqual(self.obj.get_observatory(), {"longitude": 1.0})

    def test_returned_dict_is_a_copy(self):
        self.obj.set_observatory(longitude=1.0)
        self.obj.get_observatory()["latitude"] = 5.0
        self.assertEqual(self.obj.get_observatory(), {"longitude": 1.0})


if __name__ == "__main__":
    unittest.main()
