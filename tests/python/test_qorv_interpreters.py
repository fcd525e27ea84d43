"""qorv on every interpreter it is built for: with _qorv on CPython 3.10, alone on 3.11 to 3.13."""
import doctest
import os
import pydoc
import re
import sys
import unittest

import qorv
from worked_example import OBSERVATORY, RESULT, WHEN_UTC_SECONDS

SOURCE_DIR = os.path.dirname(os.path.dirname(os.environ["QORV_TEST_DATA_DIR"]))


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as cmake_lists:
        return re.search(r"project\(qorv VERSION ([0-9.]+)", cmake_lists.read()).group(1)


class Version(unittest.TestCase):
    def test_the_distributions_version(self):
        self.assertEqual(qorv.__version__, project_version())


@unittest.skipIf(sys.version_info[:2] != (3, 10), "_qorv is built for CPython 3.10 only")
class WithQorvModule(unittest.TestCase):
    def test_the_classes_are_the_modules(self):
        import _qorv
        self.assertIs(qorv.Algorithm, _qorv.Algorithm)
        self.assertIs(qorv.SPACalculator, _qorv.SPACalculator)
        self.assertEqual(qorv.__version__, _qorv.__version__)


@unittest.skipIf(sys.version_info[:2] == (3, 10), "qorv is built with _qorv for CPython 3.10")
class Alone(unittest.TestCase):
    def test_no_qorv_module(self):
        with self.assertRaises(ModuleNotFoundError):
            import _qorv  # noqa: F401

    def test_the_classes_refuse_every_use(self):
        uses = [("Algorithm()", lambda: qorv.Algorithm()),
                ("SPACalculator()", lambda: qorv.SPACalculator()),
                ("an attribute", lambda: qorv.SPACalculator.OBS_FIELDS),
                ("a method", lambda: qorv.Algorithm.calc_sun_position)]
        for label, use in uses:
            with self.subTest(label):
                with self.assertRaises(ImportError) as raised:
                    use()
                self.assertIn("_qorv is built for CPython 3.10 only", str(raised.exception))

    def test_introspection_still_works(self):
        self.assertFalse(hasattr(qorv.SPACalculator, "__wrapped__"))
        self.assertIn("sun_position", pydoc.render_doc(qorv))
        self.assertTrue(doctest.DocTestFinder().find(qorv))

    def test_the_array_functions_work(self):
        site = {k: v for k, v in OBSERVATORY.items() if k != "timezone"}
        got = qorv.sun_position([WHEN_UTC_SECONDS], **site)
        self.assertEqual([round(got.zenith[0], 6), round(got.azimuth[0], 6),
                          round(got.julian_day[0], 6)], RESULT)


if __name__ == "__main__":
    unittest.main()
