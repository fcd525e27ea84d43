#!/usr/bin/env bash
# Builds the module and prints the sun's position for the example observer.
# Arguments go to examples/sun_position.py (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
build=${BUILD_DIR:-build}
log="$build/run-example.log"
mkdir -p "$build"
# Quiet when it works; the whole build output when it does not.
if ! { cmake -S . -B "$build" &&
       cmake --build "$build" --target qorv_module -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
python=$(sed -n 's/^Python_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
PYTHONPATH="$PWD/$build/python${PYTHONPATH:+:$PYTHONPATH}" exec "$python" examples/sun_position.py "$@"
