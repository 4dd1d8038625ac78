#!/usr/bin/env bash
# Builds Korvath and runs it: a window when a display is available, the
# headless autoplay demo otherwise. Extra arguments go to build/bin/korvath.
# Run bare without a display, the demo plays on the player's own profile
# (the default data directory), so the first windowed start already has
# progress and money; the game alone would give the demo a throwaway one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target korvath korvath-profile
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/korvath --data-dir "${KORVATH_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/korvath}"
fi
exec build/bin/korvath "$@"
