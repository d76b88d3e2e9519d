#!/usr/bin/env bash
# Plays the game as a player would, in a real X window on a virtual screen (Xvfb), with
# an outside pointer (xdotool): splash -> main menu -> play -> mode -> level -> pause ->
# main menu, a screenshot of the whole screen at each step. The game keeps a map of the
# buttons on screen and of the last one a click reached (--ui-map); a click that
# reaches no button fails the walk.
#
#   scripts/window-walk.sh [GAME] [OUTDIR]
#   GAME    the busparking executable (default build/dev/app/busparking)
#   OUTDIR  where the screenshots go (default build/window-walk)
set -euo pipefail

game=${1:-build/dev/app/busparking}
out=${2:-build/window-walk}
for tool in Xvfb xdotool import jq; do
  command -v "$tool" >/dev/null || { echo "window-walk: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
map="$work/ui.json"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display of our own: Xvfb picks it and tells us on a pipe.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
echo "window-walk: display $DISPLAY"

"$game" --data-dir "$work/data" --size 1280x720 --ui-map "$map" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=($game_pid)

fail() {
  echo "window-walk: $*" >&2
  echo "--- game output" >&2
  tail -n 30 "$work/game.log" >&2 || true
  exit 1
}
# Waits until the map satisfies the jq condition, for up to $2 seconds.
wait_for() {
  local cond=$1 secs=${2:-20}
  for _ in $(seq $((secs * 10))); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for $cond"
    if [ -s "$map" ] && jq -e "$cond" "$map" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for $cond"
}
shot() {
  sleep "${2:-0.6}"
  import -window root "$out/$1.png"
  echo "window-walk: $out/$1.png"
}
# Clicks the button whose click calls $1 (and whose path ends with $2, when given) and
# checks that the click reached it.
click() {
  local call=$1 suffix=${2:-}
  local sel=".buttons[] | select(.calls | index(\"$call\")) | select(.path | endswith(\"$suffix\"))"
  wait_for "[$sel] | length > 0" 10
  local x y taps
  x=$(jq -r "[$sel][0].x" "$map")
  y=$(jq -r "[$sel][0].y" "$map")
  taps=$(jq -r .taps "$map")
  local win
  win=$(xdotool search --name "Bus Parking" | head -n1)
  [ -n "$win" ] || fail "no game window"
  xdotool mousemove --window "$win" "$x" "$y"
  sleep 0.15
  xdotool click 1
  for _ in $(seq 50); do
    if [ "$(jq -r .taps "$map")" -gt "$taps" ]; then
      jq -e ".lastTap.calls | index(\"$call\")" "$map" >/dev/null ||
        fail "the click at $x,$y for $call reached $(jq -c .lastTap "$map") instead"
      echo "window-walk: clicked $call at $x,$y"
      return 0
    fi
    sleep 0.1
  done
  fail "the click at $x,$y for $call landed on nothing"
}

wait_for '.scene == "Start"' 20
shot 1_splash 1.0
wait_for '.scene == "MyAds"' 20
shot 2_title 0.8
wait_for '.scene == "MainMenu"' 20
shot 3_main_menu 1.2
click MainMenuScript.PlayBtnClick
shot 4_modes
click ModeSelection.ClickOnMode Classic
shot 5_level_grid
click LevelClickScript.LevelClick /00
wait_for '.scene == "GamePlay"' 30
shot 6_level 1.5
click LevelManager.PasueBtnClick
shot 7_pause
click LevelManager.MainMenuClick
wait_for '.scene == "MainMenu"' 30
shot 8_back_to_menu 1.0
echo "window-walk: every click reached its button"
