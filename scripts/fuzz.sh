#!/usr/bin/env bash
# Fuzzes the save-file reader for a bounded time: `scripts/fuzz.sh [SECONDS]`
# (default 60). Builds with clang (address + undefined sanitizers) in
# build-fuzz, seeds a corpus with files from our own writer and runs libFuzzer.
# Findings are written to build-fuzz/fuzz/ as crash-* / leak-* / timeout-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz
bash scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVATH_BUILD_FUZZERS=ON -DKORVATH_BUILD_FRONTEND=OFF -DKORVATH_BUILD_TESTS=OFF \
  -DKORVATH_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --target fuzz_nrbf nrbf_seed_corpus -j 8
corpus="$dir/fuzz/corpus"
mkdir -p "$corpus"
"$dir/bin/nrbf_seed_corpus" "$corpus"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$dir/bin/fuzz_nrbf" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/nrbf.dict -artifact_prefix="$dir/fuzz/" -print_final_stats=1 "$corpus"
