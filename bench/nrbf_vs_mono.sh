#!/usr/bin/env bash
# Times our profile codec (bench_nrbf) against Mono's binary formatter on the
# same two profiles and prints the ratios. Usage: bench/nrbf_vs_mono.sh [BUILD_DIR]
# (a build with benchmarks, default build-release as scripts/bench.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
if [ ! -x "$build/bin/bench_nrbf" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVATH_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target bench_nrbf -j 8
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mcs -nologo -optimize+ -out:"$work/Korvath.exe" tests/game/interop/NrbfInterop.cs
mono "$work/Korvath.exe" bench 20000 > "$work/mono.txt"
"$build/bin/bench_nrbf" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null > "$work/ours.csv"
# ours.csv: name,iterations,real_time,cpu_time,time_unit,...; mono.txt: NAME bytes=N serialize_us=X deserialize_us=Y
awk -F, -v mono="$work/mono.txt" '
  BEGIN {
    while ((getline line < mono) > 0) {
      nf = split(line, f, " "); name = f[1]
      for (i = 2; i <= nf; i++) { split(f[i], kv, "="); m[name, kv[1]] = kv[2] }
    }
  }
  /^"BM_/ {
    gsub(/"/, "", $1); split($1, n, "/")
    kind = (n[2] == "0") ? "typical" : "large"
    op = (n[1] == "BM_SerializeProfile") ? "serialize_us" : "deserialize_us"
    ours[kind, op] = $3
  }
  END {
    printf "%-8s %-12s %10s %10s %8s\n", "profile", "operation", "ours_us", "mono_us", "ratio"
    split("typical large", kinds, " "); split("serialize_us deserialize_us", ops, " ")
    for (k = 1; k <= 2; k++) for (o = 1; o <= 2; o++) {
      a = ours[kinds[k], ops[o]]; b = m[kinds[k], ops[o]]
      printf "%-8s %-12s %10.2f %10.2f %7.1fx\n", kinds[k], substr(ops[o], 1, length(ops[o]) - 3), a, b, b / a
    }
  }' "$work/ours.csv"
