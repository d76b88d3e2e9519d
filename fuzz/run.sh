#!/usr/bin/env bash
# Builds the fuzz targets with clang (outside the g++ build; clang comes from
# scripts/setup.sh --fuzz) and runs one for SECONDS (default 600), seeded with its
# committed corpus. Extra arguments go to libFuzzer.
#   fuzz/run.sh level 3600 -jobs=2 -workers=2    the level file reader (seeds: the levels)
#   fuzz/run.sh script 300                       the automation script reader
#   fuzz/run.sh prefs 300                        the preference store opening a damaged file
#   fuzz/run.sh font 300                         the font check before stb_truetype (seeds: DejaVu)
#   fuzz/run.sh replay 300                       the replay file reader (seeds: recorded attempts)
# A number first means the level target (fuzz/run.sh 600).
set -euo pipefail
d="$(cd "$(dirname "$0")" && pwd)"
b="$d/../build/fuzz"
target=level
if [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then target=$1; shift; fi
CXX=clang++-14 cmake -S "$d" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$b" >/dev/null
corpus="$b/corpus-$target"
mkdir -p "$corpus" "$b/crashes-$target"
case "$target" in
  level)
    exe=level_file_fuzz
    cp -n "$d"/../assets/levels/level_*.json "$corpus/" 2>/dev/null || true
    extra=(-dict="$d/level.dict" -max_len=65536) ;;
  script)
    exe=script_fuzz
    cp -n "$d"/corpus/script/* "$corpus/" 2>/dev/null || true
    extra=(-dict="$d/script.dict" -max_len=8192) ;;
  prefs)
    exe=prefs_store_fuzz
    cp -n "$d"/corpus/prefs/* "$corpus/" 2>/dev/null || true
    extra=(-max_len=65536) ;;
  font)
    exe=font_fuzz
    cp -n /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$corpus/" 2>/dev/null || true
    extra=(-max_len=1048576) ;;
  replay)
    exe=replay_file_fuzz
    cp -n "$d"/corpus/replay/* "$corpus/" 2>/dev/null || true
    extra=(-max_len=65536) ;;
  *) echo "fuzz/run.sh: unknown target $target (level, script, prefs, font, replay)" >&2; exit 1 ;;
esac
cd "$b"
exec "./$exe" "${extra[@]}" -max_total_time="${1:-600}" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$b/crashes-$target/" "${@:2}" "$corpus"
