"""Other CPython versions installed under pyenv, for the tests that load the module there."""
import glob
import os
import re
import subprocess


def pyenv_interpreter(minor):
    """The newest pyenv CPython 3.<minor>, or None."""
    try:
        root = subprocess.run(["pyenv", "root"], capture_output=True, text=True,
                              check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        root = os.path.expanduser("~/.pyenv")
    found = glob.glob(os.path.join(root, "versions", f"3.{minor}.*", "bin", f"python3.{minor}"))

    def version(path):
        return [int(part) for part in re.findall(r"\d+", path.split(os.sep)[-3])]

    return max(found, key=version) if found else None
