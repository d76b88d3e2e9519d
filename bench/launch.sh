#!/bin/sh
# Launch to first frame: runs the game RUNS times with --frames 1 and prints, over the
# runs, the median and range of the time from main() to the end of the first frame (the
# game logs it) and of the whole process (exec to exit, which adds start-up linking and
# the shutdown after that frame).
#   bench/launch.sh BINARY RUNS [game options...]
#   bench/launch.sh build/ci/app/busparking 15 --headless --level 0
#   DISPLAY=:65 bench/launch.sh build/ci/app/busparking 15 --level 0
set -eu
bin=$1
runs=$2
shift 2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
stats() {
    sort -n | awk '
        { t[NR] = $1 }
        END { printf "median %.0f ms, range %.0f-%.0f ms", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[1], t[NR] }'
}
: >"$data/whole" && : >"$data/first"
i=0
while [ "$i" -lt "$runs" ]; do
    rm -f "$data/busparking.log"
    start=$(date +%s%N)
    "$bin" --data-dir "$data" --frames 1 "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000000)) >>"$data/whole"
    sed -n 's/.*launch: first frame \([0-9.]*\) ms.*/\1/p' "$data/busparking.log" >>"$data/first"
    i=$((i + 1))
done
echo "first frame: $(stats <"$data/first"); whole process: $(stats <"$data/whole") ($runs runs)"
