#!/usr/bin/env bash
# Checks the formatting, builds everything with warnings as errors and runs every test, runs the
# cross-thread tests under ThreadSanitizer, then rebuilds the unit tests with AddressSanitizer +
# UndefinedBehaviorSanitizer and runs them again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
jobs=$(nproc)

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

# Every test labelled "threads" (bp_add_test THREADS) under ThreadSanitizer: only the
# executables holding such tests are built for it.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
