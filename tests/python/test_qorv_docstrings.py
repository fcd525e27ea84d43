"""The qorv package's public functions: numpydoc docstrings with every section, each
parameter of the signature documented, and the Examples run as doctests."""
import doctest
import inspect
import re
import subprocess
import sys
import unittest

import qorv

SECTIONS = ["Parameters", "Returns", "Raises", "Notes", "Examples"]
FUNCTIONS = [qorv.sun_position, qorv.sun_position_grid, qorv.sun_position_grid_chunks,
             qorv.sun_rise_transit_set, qorv.sun_events, qorv.sun_events_grid,
             qorv.estimate_delta_t]


def documented_parameters(docstring):
    """The names of the Parameters section of the cleaned docstring, each line
    `name[, name] : type` at the margin."""
    section = docstring.split("Parameters\n----------\n")[1].split("\n\nReturns")[0]
    names = []
    for line in section.splitlines():
        found = re.match(r"(\w[\w, ]*) :", line)
        if found:
            names += [name.strip() for name in found.group(1).split(",")]
    return names


class Docstrings(unittest.TestCase):
    def test_every_public_function_is_listed(self):
        public = {name for name in qorv.__all__ if inspect.isfunction(getattr(qorv, name))}
        self.assertEqual(public, {function.__name__ for function in FUNCTIONS})

    def test_sections_and_parameters(self):
        """At one margin, with the shared paragraphs too: CPython 3.13 strips a docstring's
        indentation, 3.12 and older keep it, and help() cleans it either way."""
        for function in FUNCTIONS:
            with self.subTest(function.__name__):
                doc = inspect.cleandoc(function.__doc__)
                at = [doc.index(f"\n{name}\n{'-' * len(name)}\n") for name in SECTIONS]
                self.assertEqual(at, sorted(at))
                self.assertEqual(documented_parameters(doc),
                                 list(inspect.signature(function).parameters))

    def test_shared_paragraphs_put_in(self):
        for function in FUNCTIONS:
            with self.subTest(function.__name__):
                self.assertNotRegex(function.__doc__, r"\{\w+\}")

    def test_imports_without_docstrings(self):
        """Under -OO the functions have no docstring to put the shared paragraphs into."""
        child = subprocess.run([sys.executable, "-OO", "-c",
                                "import qorv; print(qorv.sun_position.__doc__)"],
                               capture_output=True, text=True, check=False)
        self.assertEqual((child.returncode, child.stdout), (0, "None\n"), child.stderr)

    def test_examples_run(self):
        finder = doctest.DocTestFinder()
        runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
        examples = 0
        for function in FUNCTIONS:
            for test in finder.find(function, function.__name__, globs={}):
                examples += len(test.examples)
                runner.run(test)
        outcome = runner.summarize(verbose=False)
        self.assertEqual(outcome.failed, 0)
        self.assertGreater(examples, 10)


if __name__ == "__main__":
    unittest.main()
