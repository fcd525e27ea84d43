#!/usr/bin/env bash
# Prints the CPython 3.<minor> interpreter found for a version (sys.executable, so a shim is
# never kept), or exits 1 with where it looked:
#   1. a working python3.<minor> on the PATH (pyenv's shim is on the PATH but refuses to run
#      while another version is selected, so it only counts if it runs);
#   2. the newest CPython 3.<minor> under pyenv's root (versions/3.<minor>.*).
#
#   scripts/cpython.sh 3.12
set -euo pipefail

version=${1:?usage: scripts/cpython.sh 3.<minor>}
case "$version" in
  3.[0-9]*) ;;
  *) echo "usage: scripts/cpython.sh 3.<minor>" >&2; exit 2 ;;
esac

# Prints sys.executable of a CPython of that version, or nothing.
cpython() {
  "$1" -c "import sys
if sys.implementation.name == 'cpython' and '%d.%d' % sys.version_info[:2] == '$version':
    print(sys.executable)" 2>/dev/null || true
}

if command -v "python$version" >/dev/null; then
  found=$(cpython "python$version")
  if [ -n "$found" ]; then
    echo "$found"
    exit 0
  fi
fi

root=$(pyenv root 2>/dev/null || echo "${HOME:-}/.pyenv")
# Newest first: version order sorts 3.10.13 after 3.10.9.
while IFS= read -r candidate; do
  found=$(cpython "$candidate")
  if [ -n "$found" ]; then
    echo "$found"
    exit 0
  fi
done < <(printf '%s\n' "$root/versions/$version".*/bin/"python$version" | sort -rV)

echo "No CPython $version found: looked at python$version on the PATH and" \
  "$root/versions/$version.*" >&2
exit 1
