#!/bin/sh
# Launch to first frame: runs the game RUNS times with --frames 1 and prints, over the
# runs, the median and range of the time from main() to the end of the first frame (the
# game logs it), of main() to the window and renderer being ready (windowed runs) and of
# the whole process (exec to exit, which adds start-up linking and the shutdown after
# that frame).
#   bench/launch.sh BINARY RUNS [game options...]
#   bench/launch.sh build/ci/app/busparking 15 --headless --level 0
#   DISPLAY=:65 bench/launch.sh build/ci/app/busparking 15 --level 0
# BINARY may be several binaries joined by commas: their runs then take turns (A B A B
# ...), so a busy machine weighs on each alike, and each gets its line and its median
# against the first's. An entry NAME=VALUE@BINARY runs BINARY with that variable set.
# MESA_CACHE=cold gives every run an empty Mesa shader cache (a first launch after
# installing); MESA_CACHE=warm gives all runs one private cache, filled by one unmeasured
# run per binary first; unset, the runs use the user's own cache as the game would.
set -eu
bins=$1
runs=$2
shift 2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
stats() {
    sort -n | awk '
        NF { t[++n] = $1 }
        END { if (!n) { printf "none"; exit }
              printf "median %.0f ms, range %.0f-%.0f ms", (n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2), t[1], t[n] }'
}
median() {
    sort -n | awk 'NF { t[++n] = $1 } END { if (n) print (n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2) }'
}
mode=${MESA_CACHE:-}
# Runs entry $1 (NAME=VALUE@BINARY or BINARY) once; $2 names its result files.
launch() {
    entry=$1
    tag=$2
    shift 2
    bin=${entry#*@}
    setting=
    [ "$bin" != "$entry" ] && setting=${entry%%@*}
    dir="$data/run.$tag"
    mkdir -p "$dir"
    rm -f "$dir/busparking.log"
    cache=
    case "$mode" in
        cold) cache=$(mktemp -d "$data/mesa.XXXXXX") ;;
        warm) cache="$data/mesa" ;;
    esac
    start=$(date +%s%N)
    if [ -n "$cache" ]; then
        env $setting MESA_SHADER_CACHE_DIR="$cache" "$bin" --data-dir "$dir" --frames 1 "$@" >/dev/null 2>&1 || true
    else
        env $setting "$bin" --data-dir "$dir" --frames 1 "$@" >/dev/null 2>&1 || true
    fi
    end=$(date +%s%N)
    [ "$mode" = cold ] && rm -rf "$cache"
    echo $(((end - start) / 1000000)) >>"$data/whole.$tag"
    touch "$dir/busparking.log"
    sed -n 's/.*launch: first frame \([0-9.]*\) ms.*/\1/p' "$dir/busparking.log" >>"$data/first.$tag"
    sed -n 's/.*launch: window and renderer ready \([0-9.]*\) ms.*/\1/p' "$dir/busparking.log" >>"$data/ready.$tag"
}
n=$(echo "$bins" | tr ',' '\n' | wc -l)
k=1
while [ "$k" -le "$n" ]; do
    : >"$data/whole.$k" && : >"$data/first.$k" && : >"$data/ready.$k"
    if [ "$mode" = warm ]; then
        launch "$(echo "$bins" | cut -d, -f"$k")" "$k" "$@"
        : >"$data/whole.$k" && : >"$data/first.$k" && : >"$data/ready.$k"
    fi
    k=$((k + 1))
done
i=0
while [ "$i" -lt "$runs" ]; do
    k=1
    while [ "$k" -le "$n" ]; do
        launch "$(echo "$bins" | cut -d, -f"$k")" "$k" "$@"
        k=$((k + 1))
    done
    i=$((i + 1))
done
base=$(median <"$data/first.1")
k=1
while [ "$k" -le "$n" ]; do
    line="first frame: $(stats <"$data/first.$k")"
    [ -s "$data/ready.$k" ] && line="$line; window and renderer ready: $(stats <"$data/ready.$k")"
    line="$line; whole process: $(stats <"$data/whole.$k") ($runs runs)"
    if [ "$n" -gt 1 ]; then
        m=$(median <"$data/first.$k")
        line="$(echo "$bins" | cut -d, -f"$k"): $line; first frame x$(awk -v a="$m" -v b="$base" 'BEGIN { printf "%.2f", a / b }') the first's"
    fi
    echo "$line"
    k=$((k + 1))
done
