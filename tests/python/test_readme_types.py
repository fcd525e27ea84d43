"""The Python examples of the README and of each file in docs/ against the type stubs: mypy
checks each file's examples as one program, in the order a reader meets them, with the stubs
that the build puts beside the module. Skipped where Debian's mypy is not installed
(`scripts/bootstrap.sh --tests` installs it). ```py blocks are sketches that need packages
the project does not install (numpy, dask, ...): not checked."""
import glob
import os
import re
import unittest

from type_check import AVAILABLE, mypy

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DOCUMENTS = [os.path.join(SOURCE, "README.md")] + sorted(
    glob.glob(os.path.join(SOURCE, "docs", "*.md")))


def blocks(path, language):
    """The text of each ```<language> block of the file."""
    with open(path, encoding="utf-8") as f:
        return re.findall(rf"^```{language}\n(.*?)^```", f.read(), re.M | re.S)


def program(path):
    found = blocks(path, "python")
    # An argument written `=...` stands for a value the reader fills in.
    return "\n".join(re.sub(r"=\.\.\.", "=0.0", block) for block in found), len(found)


class Documents(unittest.TestCase):
    def test_the_reference_is_in_docs(self):
        names = [os.path.basename(path) for path in DOCUMENTS[1:]]
        for needed in ("install.md", "calculator.md", "qorv.md", "sun-events.md",
                       "command-line.md", "performance.md", "accuracy.md", "development.md"):
            self.assertIn(needed, names)

    def test_links_between_the_files_lead_somewhere(self):
        for path in DOCUMENTS:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for target in re.findall(r"\]\(([^)#:]+\.md)(?:#[^)]*)?\)", text):
                with self.subTest(path=os.path.basename(path), target=target):
                    self.assertTrue(os.path.exists(os.path.join(os.path.dirname(path), target)))


@unittest.skipIf(not AVAILABLE, "mypy is not installed")
class Examples(unittest.TestCase):
    def test_type_check_against_the_stub(self):
        for path in DOCUMENTS:
            text, count = program(path)
            if count == 0:
                continue
            with self.subTest(os.path.basename(path)):
                # --no-strict-optional: the examples read datetime's Optional results
                # (utcoffset()) where they cannot be None.
                returncode, output = mypy(text, "--no-strict-optional")
                self.assertEqual(returncode, 0, f"{output}\n{text}")
        self.assertGreater(program(DOCUMENTS[0])[1], 0, "no ```python block in the README")


if __name__ == "__main__":
    unittest.main()
