#!/usr/bin/env bash
# Sanitizer builds: `scripts/sanitize.sh address` (address + undefined) or
# `scripts/sanitize.sh thread`. Builds everything, the window frontend
# included, in build-asan / build-tsan and runs the tests; the window tests
# run under Xvfb there as in the normal build. Arguments after the kind go to
# ctest (e.g. `-R KorvathWindow`).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-address}
case "$kind" in
  address) dir=build-asan ;;
  thread) dir=build-tsan ;;
  *) echo "usage: $0 address|thread [ctest arguments]" >&2; exit 2 ;;
esac
shift || true
bash scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVATH_SANITIZE="$kind" \
  -DKORVATH_BUILD_BENCHMARKS=OFF -DKORVATH_BUILD_FRONTEND=ON
cmake --build "$dir" -j "${KORVATH_JOBS:-$(nproc)}"
supp="$PWD/scripts/sanitizers"
# The suppressions name only the system's graphics, sound and desktop
# libraries (Mesa, X, SDL's helpers) and the HTTP library, never code of ours.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
# The window keeps the GL driver loaded in address-sanitizer builds
# (frontend/loaded_libraries.h), so what the driver holds at exit is not
# reported from an unloaded, unnamed module. The thread sanitizer stops the
# process when a library its suppressions ignore is unloaded, so that run loads
# Mesa's driver from the start and the driver stays.
dri=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
if [ "$kind" = thread ] && [ -e "$dri" ]; then
  export LD_PRELOAD="$dri"
fi
ctest --test-dir "$dir" -j "${KORVATH_JOBS:-$(nproc)}" --output-on-failure --timeout 900 "$@"
