#!/usr/bin/env bash
# Builds and runs the benchmarks (Google Benchmark). Optional: a filter
# regex on the executable names, e.g. `scripts/bench.sh engine`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVATH_BUILD_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
filter=${1:-}
for b in build-release/bin/bench_*; do
  [ -x "$b" ] || continue
  if [ -n "$filter" ] && [[ "$(basename "$b")" != *"$filter"* ]]; then continue; fi
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
