#!/usr/bin/env bash
# Builds the project with its tests and runs every test through CTest.
#
#   scripts/test.sh                 the C++ and Python suites (build/, CPython 3.10), then the
#                                   qorv package alone on Debian's CPython 3.11 with numpy,
#                                   pandas and Dask, and on CPython 3.12 and 3.13 where they
#                                   are found (build-3.11/, build-3.12/, build-3.13/)
#   scripts/test.sh --reliability   first also: the whole suite built with ASan and UBSan
#                                   (build-sanitize/), each fuzz target for
#                                   QORV_FUZZ_SECONDS seconds (default 60, build-fuzz/), and
#                                   the C++ test binaries under valgrind's memcheck
#
# The suites include the clang-format check of the C++ files where clang-format 14 is
# installed; --reliability installs it. CI=true turns compiler warnings into errors. The plain
# suite always runs last, so CTest's summary is the closing line.
set -euo pipefail
cd "$(dirname "$0")/.."
# A PYTHON that is not a CPython 3.10 is refused before anything is installed or built.
[ -z "${PYTHON:-}" ] || scripts/python310.sh >/dev/null

reliability=false
for argument in "$@"; do
  case "$argument" in
    --reliability) reliability=true ;;
    *) echo "usage: scripts/test.sh [--reliability]" >&2; exit 2 ;;
  esac
done

if $reliability; then
  scripts/bootstrap.sh --tests clang libclang-rt-14-dev valgrind clang-format
else
  scripts/bootstrap.sh --tests
fi

werror=OFF
[ "${CI:-}" = true ] && werror=ON
jobs=$(nproc)

configure_and_build() { # <build dir> [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -DQORV_BUILD_TESTS=ON -DQORV_WERROR="$werror" "$@"
  cmake --build "$dir" -j "$jobs"
}

run_sanitized_suite() {
  echo "== the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
  configure_and_build build-sanitize -DQORV_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
}

run_fuzzers() {
  local seconds=${QORV_FUZZ_SECONDS:-60}
  echo "== fuzzing, ${seconds} s per target"
  cmake -S . -B build-fuzz -DQORV_BUILD_TESTS=ON -DQORV_FUZZ=ON -DQORV_WERROR="$werror" \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
  local targets=(fuzz_spa_calculate fuzz_datetime_text fuzz_calculator)
  cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"
  for target in "${targets[@]}"; do
    # New inputs go to a scratch corpus; the committed seeds stay as they are. A finding
    # is written to build-fuzz/findings/ and ends the run with an error.
    local scratch=build-fuzz/corpus/$target
    mkdir -p "$scratch" build-fuzz/findings
    "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$target-" "$scratch" "tests/fuzz/corpus/$target"
  done
}

run_memcheck() {
  echo "== C++ test binaries under valgrind memcheck"
  local binary
  for binary in build/tests/cpp/test_*; do
    [ -x "$binary" ] || continue
    echo "-- $binary"
    valgrind -q --error-exitcode=1 --leak-check=full \
      --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
      "$binary" --gtest_brief=1
  done
}

# The qorv package alone on the other CPythons: Debian's own 3.11, where numpy, pandas and
# Dask are, and 3.12 and 3.13 where scripts/cpython.sh finds them (pyenv's). Each has a build
# folder of its own, build-3.<minor>/, kept between runs (a later run rebuilds what changed).
# A version that is missing is said, with where it was looked for, and listed as skipped.
package_found=()
package_skipped=()
run_package_suites() {
  local version python
  for version in 3.11 3.12 3.13; do
    if [ "$version" = 3.11 ]; then
      python=/usr/bin/python3
      if ! [ -x "$python" ]; then
        package_skipped+=("$version (no Debian python3 at $python)")
        echo "== skipped: CPython $version, no Debian python3 at $python"
        continue
      fi
    elif ! python=$(scripts/cpython.sh "$version" 2>&1); then
      package_skipped+=("$version ($python)")
      echo "== skipped: CPython $version: $python"
      continue
    fi
    echo "== the qorv package alone on $python (CPython $version)"
    configure_and_build "build-$version" -DQORV_PACKAGE_PYTHON="$python"
    ctest --test-dir "build-$version" --output-on-failure -j "$jobs"
    # CTest lists a skipped suite without its output: the reason (tests/python/run_suite.py).
    grep -h '^skipped: ' "build-$version/Testing/Temporary/LastTest.log" || true
    package_found+=("$version ($python)")
  done
}

report_interpreters() {
  echo "== _qorv and qorv on $(scripts/python310.sh) (CPython 3.10, build/); qorv alone on:"
  local line
  for line in "${package_found[@]}"; do echo "   ran      $line"; done
  for line in "${package_skipped[@]}"; do echo "   skipped  $line"; done
}

configure_and_build build
if $reliability; then
  run_sanitized_suite
  run_fuzzers
  run_memcheck
fi
run_package_suites
report_interpreters
ctest --test-dir build --output-on-failure -j "$jobs"
