"""mypy (Debian's, on its own interpreter) over a program, with the stubs and the qorv package
that the build puts beside the module."""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

AVAILABLE = shutil.which("mypy") is not None
# The build's python folder: _qorv and its stub, and the qorv package (alone, on CPython 3.11).
_MODULES = os.path.dirname(
    (importlib.util.find_spec("_qorv") or importlib.util.find_spec("qorv")).origin)
if os.path.basename(_MODULES) == "qorv":
    _MODULES = os.path.dirname(_MODULES)
_PYTHON_VERSION = f"{sys.version_info[0]}.{sys.version_info[1]}"


def mypy(program, *options):
    """mypy's outcome (returncode, output) for the program's text."""
    with tempfile.TemporaryDirectory(prefix="qorv-mypy-") as work:
        path = os.path.join(work, "program.py")
        with open(path, "w", encoding="utf-8") as f:
            f.write(program)
        done = subprocess.run(
            ["mypy", "--python-version", _PYTHON_VERSION, "--check-untyped-defs", *options,
             "--cache-dir", os.path.join(work, "cache"), path],
            capture_output=True, text=True, env=dict(os.environ, MYPYPATH=_MODULES))
    return done.returncode, done.stdout + done.stderr
