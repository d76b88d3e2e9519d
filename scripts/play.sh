#!/usr/bin/env bash
# Builds the game (release) and starts it. Extra arguments go to the game.
#   scripts/play.sh --ads [ARGS]   also starts the reference ad server (tools/adserver) on
#                                  this machine and shows its ads in the game; adserver
#                                  options go after --ads-server-args "..." (docs/ads.md)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

ads=0
server_args=()
game_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ads) ads=1 ;;
    --ads-server-args)
      [ $# -ge 2 ] || { echo "play.sh: --ads-server-args needs a value" >&2; exit 2; }
      read -r -a server_args <<<"$2"
      shift ;;
    *) game_args+=("$1") ;;
  esac
  shift
done

cmake --preset release >/dev/null
if [ "$ads" = 0 ]; then
  cmake --build --preset release --target busparking
  exec build/release/app/busparking "${game_args[@]}"
fi

cmake --build --preset release --target busparking adserver
port_file=$(mktemp)
rm -f "$port_file"
build/release/tools/adserver/adserver --port 0 --port-file "$port_file" "${server_args[@]}" &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$port_file"' EXIT
for _ in $(seq 100); do
  [ -s "$port_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "play.sh: the ad server did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$port_file" ] || { echo "play.sh: the ad server did not start" >&2; exit 1; }
build/release/app/busparking --ad-server "http://127.0.0.1:$(cat "$port_file")" "${game_args[@]}"
