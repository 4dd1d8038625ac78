#!/usr/bin/env bash
# Times our profile codec (bench_nrbf) against Mono's binary formatter on the
# same three profiles (typical, large, 10,000 levels) and prints medians and
# ratios; "graph" rows time our generic object-graph codec, "monofile" rows our
# reading of the files Mono wrote, with lists grown by adding (the runtime's
# capacities) and made to their size ("-exact": capacities of no growth
# sequence), against Mono reading the same shape. Usage:
#   bench/nrbf_vs_mono.sh [BUILD_DIR]
# BUILD_DIR is a build with benchmarks (default build-release, as scripts/bench.sh makes it).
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
# Mono: five runs of a warmed-up Stopwatch loop in one process each.
for _ in 1 2 3 4 5; do mono "$work/Korvath.exe" bench 20000 >> "$work/mono.txt"; done
mkdir "$work/files"
mono "$work/Korvath.exe" write-bench "$work/files"
KORVATH_MONO_PROFILES="$work/files" "$build/bin/bench_nrbf" --benchmark_min_time=0.3 --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null > "$work/ours.csv"
# mono.txt lines: NAME bytes=N serialize_us=X deserialize_us=Y
# ours.csv rows:  "BM_SerializeProfile/0_median",iterations,real_time,cpu_time,time_unit,...
awk -F, -v mono="$work/mono.txt" '
  function median(key,    n, i, j, t, v) {
    n = count[key]
    for (i = 1; i <= n; i++) v[i] = runs[key, i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return v[int((n + 1) / 2)]
  }
  BEGIN {
    while ((getline line < mono) > 0) {
      nf = split(line, f, " ")
      for (i = 2; i <= nf; i++) { split(f[i], kv, "="); key = f[1] SUBSEP kv[1]; runs[key, ++count[key]] = kv[2] }
    }
  }
  /_median"/ && /MonoFile/ {
    gsub(/"/, "", $1); sub(/_median$/, "", $1); split($1, n, "/")
    monofile[n[2]] = $3
    next
  }
  /_median"/ {
    gsub(/"/, "", $1); sub(/_median$/, "", $1); split($1, n, "/")
    kind = (n[2] == "0") ? "typical" : (n[2] == "1") ? "large" : "levels10k"
    op = (n[1] ~ /^BM_Serialize/) ? "serialize_us" : "deserialize_us"
    codec = (n[1] ~ /Graph$/) ? "graph" : "direct"
    ours[codec, kind, op] = $3
  }
  END {
    printf "%-10s %-7s %-12s %10s %10s %8s\n", "profile", "codec", "operation", "ours_us", "mono_us", "ratio"
    split("typical large levels10k", kinds, " "); split("serialize_us deserialize_us", ops, " ")
    split("direct graph", codecs, " ")
    for (k = 1; k <= 3; k++) for (c = 1; c <= 2; c++) for (o = 1; o <= 2; o++) {
      a = ours[codecs[c], kinds[k], ops[o]]; b = median(kinds[k] SUBSEP ops[o])
      printf "%-10s %-7s %-12s %10.2f %10.2f %7.1fx\n", kinds[k], codecs[c], substr(ops[o], 1, length(ops[o]) - 3), a, b, b / a
    }
    for (k = 1; k <= 3; k++) for (e = 0; e <= 1; e++) {
      shape = kinds[k] (e ? "-exact" : "-grown"); a = monofile[shape]
      b = median((e ? kinds[k] "-exact" : kinds[k]) SUBSEP "deserialize_us")
      if (a != "") printf "%-16s %-8s %-12s %10.2f %10.2f %7.1fx\n", shape, "monofile", "deserialize", a, b, b / a
    }
  }' "$work/ours.csv"
