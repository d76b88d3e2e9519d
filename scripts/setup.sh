#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test.
# Idempotent: it checks each package first and only calls apt-get for missing ones.
#   scripts/setup.sh          what the build, the game and the tests need
#   scripts/setup.sh --fuzz   also clang 14, for the libFuzzer targets under fuzz/
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev libopenal-dev libasound2-dev
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core clang-format
  libgl1-mesa-dri libegl-mesa0 libegl1 xvfb xauth
  # services: the tests' loopback collector, and openssl to make their TLS certificate;
  # ads: tools/adserver (the reference ad server, HTTPS through OpenSSL) and its tests
  libcpp-httplib-dev libssl-dev openssl
  # services: desktop notifications (D-Bus through libnotify)
  libnotify-dev
  # the real-window walk: an outside pointer, screenshots of the screen, its widget map
  xdotool imagemagick jq
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-14)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "setup: these packages are missing and this user is not root and has no sudo:" >&2
  echo "  ${missing[*]}" >&2
  echo "setup: ask an administrator to run: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
