#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
# As root it runs apt-get; otherwise it prints the apt-get line to run as root and stops.
#
#   scripts/bootstrap.sh            what the module needs (scripts/run-example.sh)
#   scripts/bootstrap.sh --tests    also the test suites' (GoogleTest, mypy, and for the qorv
#                                   package on Debian's CPython 3.11 its headers, venv and pip,
#                                   numpy, pandas, xarray, Dask and matplotlib; scripts/test.sh)
#   scripts/bootstrap.sh --bench    also Google Benchmark (-DQORV_BUILD_BENCH=ON)
#   scripts/bootstrap.sh ... PACKAGE ...   also these packages
#
# The CPython 3.10 the module is built for is not a Debian 12 package: scripts/python310.sh
# says where the build looks for it.
set -euo pipefail

packages=(cmake g++ make pybind11-dev libhowardhinnant-date-dev tzdata)
for argument in "$@"; do
  case "$argument" in
    --tests) packages+=(libgtest-dev mypy python3-dev python3-venv python3-pip python3-numpy
                        python3-pandas python3-xarray python3-dask python3-distributed
                        python3-zarr python3-matplotlib python3-tz python3-dateutil) ;;
    --bench) packages+=(libbenchmark-dev) ;;
    -*) echo "usage: scripts/bootstrap.sh [--tests] [--bench] [package ...]" >&2; exit 2 ;;
    *) packages+=("$argument") ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them as root with:" >&2
  echo "  apt-get update && ${install[*]}" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ! "${install[@]}"; then
  apt-get update
  "${install[@]}"
fi
