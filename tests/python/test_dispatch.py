"""Python subclasses reached through the module's own bindings."""
import sys
import unittest

from _qorv import Algorithm

PURE_NAME = 'Tried to call pure virtual function "Algorithm::name"'
PURE_CALC = 'Tried to call pure virtual function "Algorithm::calc_sun_position"'


class PureVirtual(unittest.TestCase):
    def test_algorithm_object(self):
        with self.assertRaises(RuntimeError) as caught:
            Algorithm().calc_sun_position()
        self.assertEqual(str(caught.exception), PURE_CALC)

    def test_name_raises_at_once(self):
        class Plain(Algorithm):
            pass

        limit = sys.getrecursionlimit()
        sys.setrecursionlimit(100)
        try:
            for obj in (Algorithm(), Plain()):
                with self.subTest(obj=obj):
                    with self.assertRaises(RuntimeError) as caught:
                        obj.name
                    self.assertEqual(str(caught.exception), PURE_NAME)
        finally:
            sys.setrecursionlimit(limit)

    def test_super_reaches_the_pure_operation(self):
        class CallsUp(Algorithm):
            def calc_sun_position(self):
                return super().calc_sun_position()

        with self.assertRaises(RuntimeError) as caught:
            CallsUp().calc_sun_position()
        self.assertEqual(str(caught.exception), PURE_CALC)


class CalcOverride(unittest.TestCase):
    def subclass_returning(self, value):
        class Returns(Algorithm):
            def calc_sun_position(self):
                return value

        return Returns()

    def test_results_through_the_native_binding(self):
        for value, expected in [([1, 2, 3], [1.0, 2.0, 3.0]), ((1.5, 2), [1.5, 2.0]),
                                ([], []), (range(2), [0.0, 1.0]), ([True], [1.0])]:
            with self.subTest(value=value):
                obj = self.subclass_returning(value)
                self.assertIs(obj.calc_sun_position(), value)
                result = Algorithm.calc_sun_position(obj)
                self.assertEqual(result, expected)
                self.assertTrue(all(type(item) is float for item in result))

    def test_results_that_do_not_convert(self):
        for value in ("123", None, {"a": 1}, [1, "x"], b"ab"):
            with self.subTest(value=value):
                with self.assertRaises(RuntimeError):
                    Algorithm.calc_sun_position(self.subclass_returning(value))

    def test_exception_passes_unchanged(self):
        class Raises(Algorithm):
            def calc_sun_position(self):
                raise KeyError("inner")

        with self.assertRaises(KeyError):
            Algorithm.calc_sun_position(Raises())


class NameOverride(unittest.TestCase):
    def subclass_naming(self, value):
        class Named(Algorithm):
            def name(self):
                return value

        return Named()

    def test_method_override(self):
        obj = self.subclass_naming("mine")
        self.assertEqual(obj.name(), "mine")
        self.assertEqual(Algorithm.name.fget(obj), "mine")

    def test_results(self):
        self.assertEqual(Algorithm.name.fget(self.subclass_naming(b"ABC")), "ABC")
        for value in (5, None, bytearray(b"abc"), ["a"]):
            with self.subTest(value=value):
                with self.assertRaises(RuntimeError):
                    Algorithm.name.fget(self.subclass_naming(value))
        with self.assertRaises(UnicodeDecodeError):
            Algorithm.name.fget(self.subclass_naming(b"\xff\xfe"))

    def test_class_attribute_is_not_a_function(self):
        class Attribute(Algorithm):
            name = "fixed"

        obj = Attribute()
        self.assertEqual(obj.name, "fixed")
        with self.assertRaises(TypeError):
            Algorithm.name.fget(obj)

    def test_python_property_override(self):
        class Property(Algorithm):
            @property
            def name(self):
                return "prop"

        obj = Property()
        self.assertEqual(obj.name, "prop")
        with self.assertRaises(TypeError):
            Algorithm.name.fget(obj)

    def test_override_raises(self):
        class Raises(Algorithm):
            def name(self):
                raise KeyError("inner")

        with self.assertRaises(KeyError):
            Algorithm.name.fget(Raises())


if __name__ == "__main__":
    unittest.main()
