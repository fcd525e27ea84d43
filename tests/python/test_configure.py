"""How a build folder chooses its interpreter and its install prefix, by configuring fresh
build folders (configure only, nothing is built): PYTHON switches an existing folder to
another CPython 3.10, anything else is refused at once, and the default install prefix is the
chosen interpreter's site-packages while a prefix given by the user stays."""
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import unittest

from interpreters import pyenv_interpreter

SOURCE_DIR = os.path.abspath(os.environ.get(
    "QORV_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")))


class BuildFolder(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="qorv-configure-test-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.build = os.path.join(self.work, "build")
        # Another CPython 3.10: a virtual environment of this one, with its own site-packages.
        venv = os.path.join(self.work, "venv")
        subprocess.run([sys.executable, "-m", "venv", "--without-pip", venv], check=True)
        self.venv_python = os.path.join(venv, "bin", "python")
        self.venv_site = subprocess.run(
            [self.venv_python, "-c", "import sysconfig; print(sysconfig.get_path('platlib'))"],
            check=True, capture_output=True, text=True).stdout.strip()

    def configure(self, *options, python=None):
        env = {k: v for k, v in os.environ.items() if k != "PYTHON"}
        if python is not None:
            env["PYTHON"] = python
        return subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", self.build,
                               "-DQORV_BUILD_TESTS=OFF", *options],
                              capture_output=True, text=True, env=env)

    def cached(self):
        with open(os.path.join(self.build, "CMakeCache.txt"), encoding="utf-8") as f:
            text = f.read()
        return {name: re.search(rf"^{name}:\w+=(.*)$", text, re.M).group(1)
                for name in ("Python_EXECUTABLE", "CMAKE_INSTALL_PREFIX")}

    def assert_configured(self, done, python, prefix):
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(self.cached(), {"Python_EXECUTABLE": python,
                                         "CMAKE_INSTALL_PREFIX": prefix})

    def test_python_switches_the_folder_and_the_default_prefix_follows(self):
        steps = [
            ("first configure", self.venv_python, self.venv_python, self.venv_site),
            ("PYTHON switches it", sys.executable, sys.executable,
             sysconfig.get_path("platlib")),
            ("without PYTHON the folder keeps its own", None, sys.executable,
             sysconfig.get_path("platlib")),
        ]
        for what, python, expected_python, expected_prefix in steps:
            with self.subTest(what):
                self.assert_configured(self.configure(python=python), expected_python,
                                       expected_prefix)

    def test_a_given_prefix_stays(self):
        prefix = os.path.join(self.work, "prefix")
        self.assert_configured(self.configure(f"-DCMAKE_INSTALL_PREFIX={prefix}",
                                              python=sys.executable), sys.executable, prefix)
        self.assert_configured(self.configure(python=self.venv_python), self.venv_python,
                               prefix)

    def test_another_version_is_refused(self):
        other = pyenv_interpreter(11)
        if other is None:
            self.skipTest("no CPython 3.11 here")
        self.assert_configured(self.configure(python=sys.executable), sys.executable,
                               sysconfig.get_path("platlib"))
        for what, done in (("PYTHON", self.configure(python=other)),
                           ("-DPython_EXECUTABLE",
                            self.configure(f"-DPython_EXECUTABLE={other}"))):
            with self.subTest(what):
                self.assertNotEqual(done.returncode, 0)
                self.assertIn("this build is for CPython 3.10", " ".join(done.stderr.split()))


if __name__ == "__main__":
    unittest.main()
