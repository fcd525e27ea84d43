"""The README's Python examples against the type stub: mypy checks them as one program, in the
order a reader meets them, with the stub that the build puts beside the module. Skipped where
Debian's mypy is not installed (`scripts/bootstrap.sh --tests` installs it). ```py blocks are
sketches that need packages the project does not install (numpy, dask, ...): not checked."""
import os
import re
import unittest

from type_check import AVAILABLE, mypy

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


def readme_program():
    with open(README, encoding="utf-8") as f:
        blocks = re.findall(r"^```python\n(.*?)^```", f.read(), re.M | re.S)
    # An argument written `=...` stands for a value the reader fills in.
    return "\n".join(re.sub(r"=\.\.\.", "=0.0", block) for block in blocks), len(blocks)


@unittest.skipIf(not AVAILABLE, "mypy is not installed")
class ReadmeExamples(unittest.TestCase):
    def test_type_check_against_the_stub(self):
        program, count = readme_program()
        self.assertGreater(count, 0, "no ```python block in the README")
        # --no-strict-optional: the examples read datetime's Optional results (utcoffset())
        # where they cannot be None.
        returncode, output = mypy(program, "--no-strict-optional")
        self.assertEqual(returncode, 0, f"{output}\n{program}")


if __name__ == "__main__":
    unittest.main()
