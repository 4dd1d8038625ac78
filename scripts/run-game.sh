#!/usr/bin/env bash
# Builds Korvath and runs it: a window when a display is available, the
# headless autoplay demo otherwise. Extra arguments go to build/bin/korvath.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target korvath korvath-profile
exec build/bin/korvath "$@"
