#!/usr/bin/env bash
# Installs the Debian packages Korvath needs to build, run and test.
# Only what dpkg reports missing is installed, so a warm machine pays nothing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang pkg-config git
  libbullet-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri
  libstb-dev libglm-dev fonts-dejavu-core
  nlohmann-json3-dev libcli11-dev
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xfonts-base xdotool
  dpkg-dev desktop-file-utils appstream man-db
  mono-mcs mono-runtime
  clickhouse-server clickhouse-client chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
