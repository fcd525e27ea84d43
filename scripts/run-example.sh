#!/usr/bin/env bash
# Builds the module and prints the sun's position for the example observer.
# Arguments go to examples/sun_position.py (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DQORV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qorv_module -j "$(nproc)" >/dev/null
python=$(sed -n 's/^Python_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
PYTHONPATH="$PWD/$build/python${PYTHONPATH:+:$PYTHONPATH}" exec "$python" examples/sun_position.py "$@"
