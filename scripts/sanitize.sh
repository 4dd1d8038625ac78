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
# libraries (Mesa, X, SDL's helpers), never code of ours.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
# libGL loads Mesa's driver and unloads it at exit, after which the leak report
# cannot name the library the driver's lifetime allocations came from, and the
# thread sanitizer stops the process (it cannot follow a library its
# suppressions ignore being unloaded). Loaded from the start, the driver stays,
# and its frames carry the name the suppressions match.
dri=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
if [ -e "$dri" ]; then
  export LD_PRELOAD="$dri"
  if [ "$kind" = address ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"; fi
fi
ctest --test-dir "$dir" -j "${KORVATH_JOBS:-$(nproc)}" --output-on-failure --timeout 900 "$@"
