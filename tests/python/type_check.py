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
# One cache for the process's runs: each run then reads the standard library's stubs from it
# rather than analysing them anew.
_CACHE = tempfile.TemporaryDirectory(prefix="qorv-mypy-cache-")
# mypy never loads our modules: a sanitizer runtime preloaded for them would only slow it.
_ENVIRONMENT = {name: value for name, value in os.environ.items()
                if name not in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")}


def mypy(program, *options):
    """mypy's outcome (returncode, output) for the program's text."""
    with tempfile.TemporaryDirectory(prefix="qorv-mypy-") as work:
        path = os.path.join(work, "program.py")
        with open(path, "w", encoding="utf-8") as f:
            f.write(program)
        done = subprocess.run(
            ["mypy", "--python-version", _PYTHON_VERSION, "--check-untyped-defs", *options,
             "--cache-dir", _CACHE.name, path],
            capture_output=True, text=True, env=dict(_ENVIRONMENT, MYPYPATH=_MODULES))
    return done.returncode, done.stdout + done.stderr
