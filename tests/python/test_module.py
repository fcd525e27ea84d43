"""The module's face: attributes, registration, signatures and the version guard."""
import ast
import os
import subprocess
import unittest

import _qorv
from _qorv import Algorithm, SPACalculator
from interpreters import pyenv_interpreter

LOAD_ELSEWHERE = """
import importlib.machinery, importlib.util, sys
path = sys.argv[1]
loader = importlib.machinery.ExtensionFileLoader("_qorv", path)
spec = importlib.util.spec_from_file_location("_qorv", path, loader=loader)
try:
    importlib.util.module_from_spec(spec)
except ImportError as error:
    print(repr((str(error), sys.version)))
else:
    print(repr(("imported", sys.version)))
"""


class ModuleAttributes(unittest.TestCase):
    def test_doc_and_version(self):
        doc = "\n    Solar-Earth analysis algorithms\n    -----------------------------\n    "
        self.assertEqual(_qorv.__doc__, doc)
        self.assertEqual(len(_qorv.__doc__), 75)
        self.assertEqual(_qorv.__version__, "0.8.0")

    def test_classes(self):
        self.assertEqual(Algorithm.__qualname__, "Algorithm")
        self.assertEqual(Algorithm.__module__, "_qorv")
        self.assertEqual(SPACalculator.__bases__, (Algorithm,))
        self.assertIsNone(Algorithm.__doc__)

    def test_module_file_has_the_interpreters_suffix(self):
        self.assertTrue(_qorv.__file__.endswith(".cpython-310-x86_64-linux-gnu.so"),
                        _qorv.__file__)


class VersionGuard(unittest.TestCase):
    def test_other_interpreters_refuse_the_module(self):
        module_file = os.environ.get("QORV_MODULE_FILE", _qorv.__file__)
        for minor in (9, 11):
            with self.subTest(minor=minor):
                interpreter = pyenv_interpreter(minor)
                if interpreter is None:
                    self.skipTest(f"no CPython 3.{minor} here")
                out = subprocess.run([interpreter, "-c", LOAD_ELSEWHERE, module_file],
                                     capture_output=True, text=True, check=True).stdout
                message, version = ast.literal_eval(out)
                self.assertEqual(
                    message,
                    "Python version mismatch: module was compiled for Python 3.10, but the "
                    f"interpreter version is incompatible: {version}.")


class Registration(unittest.TestCase):
    def test_signatures_and_docstrings(self):
        cases = [
            (Algorithm.has_set_observatory,
             "has_set_observatory(self: _qorv.Algorithm) -> bool\n"),
            (Algorithm.get_observatory,
             "get_observatory(self: _qorv.Algorithm) -> Dict[str, float]\n"),
            (Algorithm.has_set_local_datetime,
             "has_set_local_datetime(self: _qorv.Algorithm) -> bool\n"),
            (Algorithm.get_local_datetime,
             "get_local_datetime(self: _qorv.Algorithm) -> List[int[6]]\n"),
            (Algorithm.calc_sun_position,
             "calc_sun_position(self: _qorv.Algorithm) -> List[float]\n"),
            (Algorithm.name.fget, "(arg0: _qorv.Algorithm) -> str\n"),
            (SPACalculator.calc_sun_position,
             "calc_sun_position(self: _qorv.SPACalculator) -> List[float]\n"),
            (SPACalculator.name.fget, "(arg0: _qorv.SPACalculator) -> str\n"),
            (Algorithm.__init__, "__init__(self: _qorv.Algorithm) -> None\n"),
            (SPACalculator.__init__, "__init__(self: _qorv.SPACalculator) -> None\n"),
        ]
        for function, doc in cases:
            with self.subTest(doc=doc):
                self.assertEqual(function.__doc__, doc)

    def test_overloads_in_order(self):
        self.assertEqual(
            Algorithm.set_observatory.__doc__,
            "set_observatory(*args, **kwargs)\nOverloaded function.\n\n"
            "1. set_observatory(self: _qorv.Algorithm, **kwargs) -> None\n\n"
            "set observatory by kwargs\n\n"
            "2. set_observatory(self: _qorv.Algorithm, arg0: Dict[str, float]) -> None\n\n"
            "set observatory by dict\n")
        self.assertEqual(
            Algorithm.set_local_datetime.__doc__,
            "set_local_datetime(*args, **kwargs)\nOverloaded function.\n\n"
            "1. set_local_datetime(self: _qorv.Algorithm, arg0: List[int[6]]) -> None\n\n"
            "set observatory by array\n\n"
            "2. set_local_datetime(self: _qorv.Algorithm, arg0: str) -> None\n\n"
            "set observatory by formatted string\n\n"
            "3. set_local_datetime(self: _qorv.Algorithm, arg0: datetime.datetime) -> None\n\n"
            "set observatory by datetime\n")

    def test_class_dictionary_order(self):
        names = [n for n in vars(Algorithm) if not n.startswith("__") or n == "__init__"]
        self.assertEqual(names, [
            "__init__", "OBS_FIELDS", "has_set_observatory", "get_observatory",
            "set_observatory", "has_set_local_datetime", "get_local_datetime",
            "set_local_datetime", "name", "calc_sun_position"])
        names = [n for n in vars(SPACalculator) if not n.startswith("__") or n == "__init__"]
        self.assertEqual(names, ["__init__", "name", "calc_sun_position"])

    def test_properties_are_read_only_with_empty_doc(self):
        for cls in (Algorithm, SPACalculator):
            with self.subTest(cls=cls):
                self.assertEqual(cls.__dict__["name"].__doc__, "")
                with self.assertRaises(AttributeError):
                    cls().name = "x"
                with self.assertRaises(AttributeError):
                    cls.OBS_FIELDS = []
                with self.assertRaises(AttributeError):
                    cls().OBS_FIELDS = []

    def test_no_instance_dict(self):
        for cls in (Algorithm, SPACalculator):
            with self.subTest(cls=cls):
                with self.assertRaises(AttributeError):
                    cls().x = 1

                class Sub(cls):
                    pass

                sub = Sub()
                sub.x = 1
                self.assertEqual(sub.x, 1)

    def test_subclass_without_base_init_is_refused(self):
        class NoInit(Algorithm):
            def __init__(self):
                pass

        with self.assertRaises(TypeError):
            NoInit()

    def test_arguments_to_init_are_the_constructors_type_error(self):
        class SubAlgorithm(Algorithm):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, **kwargs)

        class SubCalculator(SPACalculator):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, **kwargs)

        calls = [((1,), {}, "1"), ((), {"x": 1}, "kwargs: x=1"),
                 ((None, None), {}, "None, None"),
                 (("a", 2.5), {"x": [1], "y": None}, "'a', 2.5; kwargs: x=[1], y=None")]
        for make, registered in ((Algorithm, "Algorithm"), (SPACalculator, "SPACalculator"),
                                 (SubAlgorithm, "Algorithm"),
                                 (SubCalculator, "SPACalculator")):
            for args, kwargs, invoked in calls:
                with self.subTest(cls=make.__name__, args=args, kwargs=kwargs):
                    with self.assertRaises(TypeError) as caught:
                        make(*args, **kwargs)
                    self.assertEqual(
                        str(caught.exception),
                        "__init__(): incompatible constructor arguments. The following "
                        f"argument types are supported:\n    1. _qorv.{registered}()\n\n"
                        f"Invoked with: {invoked}")


class ForeignSelf(unittest.TestCase):
    """Every binding refuses a self that is not an instance, None included."""

    CALLS = [
        ("has_set_observatory", ()), ("get_observatory", ()),
        ("set_observatory", ({"longitude": 1.0},)), ("has_set_local_datetime", ()),
        ("get_local_datetime", ()), ("set_local_datetime", ([2000, 1, 1, 0, 0, 0],)),
        ("set_local_datetime", ("2000-01-01 00:00:00",)), ("calc_sun_position", ()),
    ]

    def test_unbound_calls_with_foreign_self(self):
        for self_value in (None, 5, "text", object()):
            for cls in (Algorithm, SPACalculator):
                for name, args in self.CALLS:
                    with self.subTest(cls=cls, name=name, self_value=self_value):
                        with self.assertRaises(TypeError):
                            getattr(cls, name)(self_value, *args)
                with self.subTest(cls=cls, name="name", self_value=self_value):
                    with self.assertRaises(TypeError):
                        cls.name.fget(self_value)
        with self.assertRaises(TypeError):
            Algorithm.set_observatory(None, longitude=1.0)
        with self.assertRaises(TypeError):
            SPACalculator.calc_sun_position(Algorithm())


if __name__ == "__main__":
    unittest.main()
