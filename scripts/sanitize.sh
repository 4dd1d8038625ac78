#!/usr/bin/env bash
# Sanitizer builds: `scripts/sanitize.sh address` (address + undefined) or
# `scripts/sanitize.sh thread`. Builds in build-asan / build-tsan and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-address}
case "$kind" in
  address) dir=build-asan ;;
  thread) dir=build-tsan ;;
  *) echo "usage: $0 address|thread" >&2; exit 2 ;;
esac
shift || true
bash scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVATH_SANITIZE="$kind" \
  -DKORVATH_BUILD_BENCHMARKS=OFF -DKORVATH_BUILD_FRONTEND=OFF
cmake --build "$dir" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure --timeout 900 "$@"
