#!/usr/bin/env bash
# The whole test command (CI runs exactly this through .ci/run):
#   1. the formatting check;
#   2. everything built with warnings as errors, every test run (ci preset);
#   3. the tests labelled "threads" under ThreadSanitizer (tsan preset);
#   4. under AddressSanitizer + UBSan with leak checks (asan preset): the unit tests and
#      the "sanitize"-labelled runs: the game binary driving levels and the front end, a
#      windowed GL frame, levelcheck on a spread of levels, the bad-input tables;
#   5. the fuzz targets (clang's libFuzzer, ASan + UBSan) replaying their committed corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --fuzz
scripts/check-format.sh
jobs=$(nproc)

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

# Only the executables holding "threads" tests are built for it.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# Each committed input once (no new fuzzing): a finding that was fixed stays fixed.
for target in level script prefs font replay; do
  fuzz/run.sh "$target" 0 -runs=0
done
