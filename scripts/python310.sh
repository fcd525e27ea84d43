#!/usr/bin/env bash
# Prints the CPython 3.10 interpreter the build uses, the one lookup of the project
# (cmake/python310.cmake runs this script too):
#   1. the PYTHON environment variable, which must then be a CPython 3.10;
#   2. a working python3.10 on the PATH (pyenv's shim is on the PATH but refuses to run
#      while another version is selected, so it only counts if it runs);
#   3. the newest CPython 3.10 under pyenv's root (versions/3.10.*).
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

if command -v python3.10 >/dev/null; then
  found=$(cpython310 python3.10)
  if [ -n "$found" ]; then
    echo "$found"
    exit 0
  fi
fi

root=$(pyenv root 2>/dev/null || echo "${HOME:-}/.pyenv")
# Newest first: version order sorts 3.10.13 after 3.10.9.
while IFS= read -r candidate; do
  found=$(cpython310 "$candidate")
  if [ -n "$found" ]; then
    echo "$found"
    exit 0
  fi
done < <(printf '%s\n' "$root"/versions/3.10.*/bin/python3.10 | sort -rV)

echo "No CPython 3.10 found: this build is for CPython 3.10. Looked at PYTHON (unset)," \
  "python3.10 on the PATH and $root/versions/3.10.*. Install one (e.g. pyenv install 3.10)" \
  "or point PYTHON at it: PYTHON=/path/to/python3.10." >&2
exit 1
