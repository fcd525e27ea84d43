#!/usr/bin/env bash
# Prints the CPython 3.10 interpreter the build uses, the one lookup of the project
# (cmake/python310.cmake runs this script too):
#   1. the PYTHON environment variable, which must then be a CPython 3.10;
#   2. else what scripts/cpython.sh 3.10 finds: a working python3.10 on the PATH, else the
#      newest CPython 3.10 under pyenv's root.
# It prints the interpreter's own path (sys.executable), so a shim is never kept.
# Exits 1 with a message when none is found or PYTHON is not a CPython 3.10.
#
#   "$(scripts/python310.sh)" -m pip install .
set -euo pipefail

# Prints sys.executable of a CPython 3.10, or nothing.
cpython310() {
  "$1" -c 'import sys
if sys.implementation.name == "cpython" and sys.version_info[:2] == (3, 10):
    print(sys.executable)' 2>/dev/null || true
}

if [ -n "${PYTHON:-}" ]; then
  found=$(cpython310 "$PYTHON")
  if [ -z "$found" ]; then
    what=$("$PYTHON" -c 'import sys; print(sys.implementation.name, sys.version.split()[0])' \
      2>/dev/null || echo "not a working interpreter")
    echo "PYTHON=$PYTHON: $what, but this build is for CPython 3.10." \
      "Set PYTHON to a CPython 3.10, or unset it to let the build find one." >&2
    exit 1
  fi
  echo "$found"
  exit 0
fi

# Else a python3.10 on the PATH, or pyenv's newest.
if "$(dirname "$0")/cpython.sh" 3.10 2>/dev/null; then
  exit 0
fi
root=$(pyenv root 2>/dev/null || echo "${HOME:-}/.pyenv")
echo "No CPython 3.10 found: this build is for CPython 3.10. Looked at PYTHON (unset)," \
  "python3.10 on the PATH and $root/versions/3.10.*. Install one (e.g. pyenv install 3.10)" \
  "or point PYTHON at it: PYTHON=/path/to/python3.10." >&2
exit 1
