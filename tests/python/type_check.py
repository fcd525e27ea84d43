"""mypy (Debian's, on its own interpreter) over a program, with the stubs and the qorv package
that the build puts beside the module."""
import os
import shutil
import subprocess
import tempfile

import _qorv

AVAILABLE = shutil.which("mypy") is not None


def mypy(program, *options):
    """mypy's outcome (returncode, output) for the program's text."""
    with tempfile.TemporaryDirectory(prefix="qorv-mypy-") as work:
        path = os.path.join(work, "program.py")
        with open(path, "w", encoding="utf-8") as f:
            f.write(program)
        done = subprocess.run(
            ["mypy", "--python-version", "3.10", "--check-untyped-defs", *options,
             "--cache-dir", os.path.join(work, "cache"), path],
            capture_output=True, text=True,
            env=dict(os.environ, MYPYPATH=os.path.dirname(_qorv.__file__)))
    return done.returncode, done.stdout + done.stderr
