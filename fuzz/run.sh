#!/usr/bin/env bash
# Builds the level-file fuzz target with clang (outside the g++ build) and runs it for
# $1 seconds (default 600; clang comes from scripts/setup.sh --fuzz), seeded with the committed levels. Extra arguments go to libFuzzer.
#   fuzz/run.sh 3600 -jobs=2 -workers=2
set -euo pipefail
d="$(cd "$(dirname "$0")" && pwd)"
b="$d/../build/fuzz"
CXX=clang++-14 cmake -S "$d" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$b" >/dev/null
mkdir -p "$b/corpus" "$b/crashes"
cp -n "$d"/../assets/levels/level_*.json "$b/corpus/" 2>/dev/null || true
cd "$b"
exec ./level_file_fuzz -dict="$d/level.dict" -max_total_time="${1:-600}" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$b/crashes/" "${@:2}" corpus
