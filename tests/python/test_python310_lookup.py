"""scripts/python310.sh, the interpreter lookup of the scripts and of the build: PYTHON first
(refused unless it is a CPython 3.10), then a python3.10 on the PATH that runs, then the newest
3.10 under pyenv's root. Each case runs the script with a PATH and a pyenv root of its own."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from interpreters import pyenv_interpreter

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "python310.sh")
SYSTEM_PATH = "/usr/bin:/bin"
# What pyenv's shim does while another version is selected.
REFUSING_SHIM = "#!/bin/sh\necho 'pyenv: python3.10: command not found' >&2\nexit 127\n"


def write_executable(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, 0o755)


@unittest.skipIf(shutil.which("python3.10", path=SYSTEM_PATH), "the system has a python3.10")
class Lookup(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="qorv-lookup-")
        self.addCleanup(shutil.rmtree, self.work)
        self.bin = os.path.join(self.work, "bin")
        self.root = os.path.join(self.work, "pyenv")
        write_executable(os.path.join(self.bin, "pyenv"), f"#!/bin/sh\necho {self.root}\n")

    def pyenv_version(self, version):
        """A pyenv version folder whose python3.10 is this interpreter."""
        path = os.path.join(self.root, "versions", version, "bin", "python3.10")
        os.makedirs(os.path.dirname(path))
        os.symlink(sys.executable, path)
        return path

    def lookup(self, **env):
        environment = {k: v for k, v in os.environ.items() if k != "PYTHON"}
        environment.update(PATH=f"{self.bin}:{SYSTEM_PATH}", HOME=self.work)
        environment.update(env)
        return subprocess.run(["bash", SCRIPT], capture_output=True, text=True,
                              env=environment)

    def test_found(self):
        newest = self.pyenv_version("3.10.13")
        self.pyenv_version("3.10.9")
        write_executable(os.path.join(self.bin, "python3.10"), REFUSING_SHIM)
        on_path = os.path.join(self.work, "path-bin", "python3.10")
        os.makedirs(os.path.dirname(on_path))
        os.symlink(sys.executable, on_path)
        cases = [
            ("PYTHON wins", {"PYTHON": on_path}, on_path),
            ("a refusing shim is passed over for pyenv's newest", {}, newest),
            ("a python3.10 on the PATH that runs comes before pyenv",
             {"PATH": f"{os.path.dirname(on_path)}:{self.bin}:{SYSTEM_PATH}"}, on_path),
        ]
        for what, env, expected in cases:
            with self.subTest(what):
                done = self.lookup(**env)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout.strip(), expected)

    def test_refused(self):
        write_executable(os.path.join(self.bin, "python3.10"), REFUSING_SHIM)
        cases = [("nothing to find", {}, "No CPython 3.10 found"),
                 ("PYTHON that does not run", {"PYTHON": "/nonexistent/python"},
                  "PYTHON=/nonexistent/python: not a working interpreter")]
        other = pyenv_interpreter(11)
        if other is not None:
            cases.append(("PYTHON of another version", {"PYTHON": other},
                          f"PYTHON={other}: cpython 3.11."))
        for what, env, message in cases:
            with self.subTest(what):
                done = self.lookup(**env)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, "")
                self.assertIn(message, done.stderr)
                self.assertIn("this build is for CPython 3.10", done.stderr)


if __name__ == "__main__":
    unittest.main()
