#!/usr/bin/env bash
# Fuzzes the readers of outside files for a bounded time:
# `scripts/fuzz.sh [SECONDS] [TARGET...]` (default 60 s each, every target:
# fuzz/fuzz_*.cpp). Builds with clang (address + undefined sanitizers) in
# build-fuzz, seeds each target's corpus with files from our own writers and
# runs libFuzzer. Findings are written to build-fuzz/fuzz/NAME/ as
# crash-* / leak-* / timeout-*; `build/bin/fuzz_NAME FILE` runs one again.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
dir=build-fuzz
bash scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVATH_BUILD_FUZZERS=ON -DKORVATH_BUILD_FRONTEND=OFF -DKORVATH_BUILD_TESTS=OFF \
  -DKORVATH_BUILD_BENCHMARKS=OFF >/dev/null
build=()
for t in "${targets[@]}"; do build+=("$t" "${t}_seeds"); done
cmake --build "$dir" --target "${build[@]}" -j "${KORVATH_JOBS:-8}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  out="$dir/fuzz/$name"
  mkdir -p "$out/corpus"
  "$dir/bin/${t}_seeds" --write-seeds "$out/corpus"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  echo "== $t for $seconds s"
  "$dir/bin/$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    "${dict[@]}" -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus"
done
