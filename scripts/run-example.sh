#!/usr/bin/env bash
# Builds the module and prints the sun's position for the example observer.
# Arguments go to examples/sun_position.py (try --help). BUILD_DIR picks the build folder
# (default build/), PYTHON the CPython 3.10 (see scripts/python310.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# A PYTHON that is not a CPython 3.10 is refused before anything is installed or built.
[ -z "${PYTHON:-}" ] || scripts/python310.sh >/dev/null
scripts/bootstrap.sh
build=${BUILD_DIR:-build}
log="$build/run-example.log"
# A new build folder leaves out the test suites, which the example does not need (and whose
# packages bootstrap installs only with --tests); scripts/test.sh turns them on.
options=()
[ -f "$build/CMakeCache.txt" ] || options=(-DQORV_BUILD_TESTS=OFF)
mkdir -p "$build"
# Quiet when it works; the whole build output when it does not.
if ! { cmake -S . -B "$build" "${options[@]}" &&
       cmake --build "$build" --target qorv_module -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
python=$(sed -n 's/^Python_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
module_dir=$(cd "$build/python" && pwd)
PYTHONPATH="$module_dir${PYTHONPATH:+:$PYTHONPATH}" exec "$python" examples/sun_position.py "$@"
