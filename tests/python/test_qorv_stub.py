"""The qorv package's types: qorv._series against its stub, and the package as mypy sees it
(inline annotations, py.typed)."""
import ast
import inspect
import os
import re
import unittest

import qorv
from qorv import _series
from type_check import AVAILABLE, mypy

STUB = os.path.join(os.path.dirname(qorv.__file__), "_series.pyi")


def runtime_parameters(function):
    """The parameter names in the signature line pybind11 writes into the docstring, with
    "*" where the keyword-only ones begin."""
    signature = function.__doc__.splitlines()[0]
    inside = signature[signature.index("(") + 1:signature.rindex(") ->")]
    return [part.split(":")[0].strip() for part in inside.split(",") if part.strip()]


def native_functions():
    return {name: value for name, value in vars(_series).items()
            if not name.startswith("_") and callable(value) and not isinstance(value, type)}


class SeriesStub(unittest.TestCase):
    def test_functions_and_parameters(self):
        with open(STUB, encoding="utf-8") as f:
            stub = {node.name: [a.arg for a in node.args.args]
                    + (["*"] if node.args.kwonlyargs else [])
                    + [a.arg for a in node.args.kwonlyargs]
                    for node in ast.parse(f.read()).body if isinstance(node, ast.FunctionDef)}
        runtime = {name: runtime_parameters(value) for name, value in native_functions().items()}
        self.assertEqual(stub, runtime)

    def test_native_functions_take_keywords_only(self):
        """No two callers can disagree on an order of the arguments."""
        for name, function in native_functions().items():
            with self.subTest(name):
                self.assertEqual(runtime_parameters(function)[0], "*")
                with self.assertRaisesRegex(TypeError, "takes 0 positional arguments"):
                    function([0.0])
                keywords = {parameter: None for parameter in runtime_parameters(function)[1:]}
                missing = dict(keywords)
                del missing["threads" if "threads" in missing else "times"]
                with self.assertRaisesRegex(TypeError, "missing required keyword-only argument"):
                    function(**missing)
                with self.assertRaisesRegex(TypeError, "unexpected keyword argument 'thread'"):
                    function(**keywords, thread=1)

    def test_package_functions_pass_every_parameter_on(self):
        """Each keyword of the public functions reaches the native function of its name."""
        for public, native, own in ((qorv.sun_position, _series.sun_position, ["grid"]),
                                    (qorv.sun_position_grid, _series.sun_position, ["grid"]),
                                    (qorv.sun_rise_transit_set, _series.sun_rise_transit_set,
                                     []),
                                    (qorv.sun_events, _series.sun_events, []),
                                    (qorv.sun_events_grid, _series.sun_events_grid, []),
                                    (qorv.estimate_delta_t, _series.estimate_delta_t, [])):
            with self.subTest(public.__name__):
                self.assertEqual(sorted(["*", *inspect.signature(public).parameters, *own]),
                                 sorted(runtime_parameters(native)))

    def test_result_fields_are_the_native_columns(self):
        """The result's fields name the native columns in their order: as the native docstring
        lists them, and for the positions as the native list that columns= is read against."""
        def listed(text):
            names = re.search(r"The columns (.+?) (?:at|on|of) each", text, re.S).group(1)
            return re.split(r",\s+|\s+and\s+", names)

        with self.assertRaises(ValueError) as refused:
            qorv.sun_position([0.0], 0.0, 0.0, columns=["no such column"])
        for result, native in ((qorv.SunPosition, _series.sun_position),
                               (qorv.SunRiseTransitSet, _series.sun_rise_transit_set),
                               (qorv.SunEvents, _series.sun_events)):
            with self.subTest(result.__name__):
                self.assertEqual(listed(native.__doc__), list(result._fields))
        self.assertEqual(str(refused.exception).split("; the columns are ")[1].split(", "),
                         list(qorv.SunPosition._fields))

    def test_typed_marker_beside_the_package(self):
        self.assertTrue(os.path.exists(os.path.join(os.path.dirname(qorv.__file__), "py.typed")))


@unittest.skipIf(not AVAILABLE, "mypy is not installed")
class PackageTypes(unittest.TestCase):
    def test_documented_uses_type_check(self):
        returncode, output = mypy("""
import array, datetime
import qorv
times = array.array("d", range(0, 86400, 60))
position = qorv.sun_position(times, 39.74, -105.18, elevation=1830.0, threads=2)
zenith: float = position.zenith[0]
incidence = qorv.sun_position([datetime.datetime.now(datetime.timezone.utc)], [40.0], 0.0,
                              slope=30.0, azm_rotation=0.0).incidence
days = qorv.sun_rise_transit_set(["2024-06-21", datetime.date(2024, 12, 21)], 78.0, 15.0,
                                 timezone=1.0)
polar: int = days.polar[0]
events = qorv.sun_events([datetime.date(2024, 6, 21)], 39.74, -105.18, timezone="America/Denver")
sunrise: float = events.sunrise[0]
events = qorv.sun_events(["2024-06-21"], [39.74], -105.18, horizon=[2.0], threads=1,
                         timezone=datetime.timezone(datetime.timedelta(hours=-7)))
length: float = events.day_length[0]
events = qorv.sun_events(["2024-06-21"], 39.74, -105.18, timezone=[-7.0], delta_t=69.0)
sites = qorv.sun_events_grid(["2024-06-21"], [39.74, 52.5], [-105.18, 13.4], horizon=[0.0, 1.0],
                             timezone=["America/Denver", datetime.timezone.utc], threads=2)
site_sunrise: float = sites.sunrise[0, 1]
sites = qorv.sun_events_grid(["2024-06-21"], [39.74, 52.5], 0.0, timezone=[-7.0, 1.0])
delta_t = qorv.estimate_delta_t(memoryview(times))
calculator: qorv.SPACalculator = qorv.SPACalculator()
grid = qorv.sun_position_grid(times, [40.0, 41.0], -105.0, delta_t=[69.0] * len(times),
                              columns=("zenith", "earth_sun_distance"), threads=None)
shape: tuple[int, ...] = grid.zenith.shape
row: qorv.Column = grid.zenith[0:1]
grid.zenith[0] = [1.0, 2.0]
grid.zenith[0, 1] = 3.0
grid.zenith[1:] = [[4.0, 5.0]] * (len(times) - 1)
point: float = grid.zenith[3, 1]
values: list[float] = grid.zenith.tolist()[0]
distance = grid.earth_sun_distance
if distance is not None:
    first: bytes = distance.tobytes()
same: bool = grid.zenith == position.zenith
from qorv import _command_line  # the package's own modules, strictly too
status: int = _command_line.main(["events", "--help"])
""", "--strict")
        self.assertEqual(returncode, 0, output)

    def test_misspelt_keyword_and_wrong_types_are_caught(self):
        returncode, output = mypy("""
import qorv
qorv.sun_position([0.0], 40.0, 0.0, temprature=5.0)
qorv.sun_position([0.0], 40.0, 0.0, threads="2")
qorv.sun_rise_transit_set([1.0], 40.0, 0.0)
qorv.sun_position_grid([0.0], 40.0, 0.0, 100.0)
qorv.sun_events(["2024-06-21"], 40.0, 0.0, timezone=None)
qorv.sun_events(["2024-06-21"], 40.0, 0.0, horizont=1.0)
""")
        self.assertEqual(returncode, 1, output)
        self.assertIn('Unexpected keyword argument "temprature"', output)
        self.assertIn('Unexpected keyword argument "horizont"', output)
        self.assertEqual(output.count("error:"), 6, output)


if __name__ == "__main__":
    unittest.main()
