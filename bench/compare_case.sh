#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of the case services beside the usual tools, warm
# (back to back) and cold (after a 3-second pause, as an on-demand service
# starts), as medians of paired runs, with the floor: `cat` of the same file
# into a pipe (into /dev/null cat may not read at all) and a service that
# leaves this text as it is (read, decode, encode, write).
# Usage: bench/compare_case.sh [build-dir] [megabytes] [pairs]
set -euo pipefail
build=${1:-build}
mb=${2:-100}
pairs=${3:-5}
q="$build/cli/quillora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 PYTHONIOENCODING=utf-8

python3 - "$work" "$mb" <<'PY'
import sys
work, mb = sys.argv[1], int(sys.argv[2])
line = "The quick brown fox jumps over the lazy dog, again and again.\n"
with open(f"{work}/ascii.txt", "w") as f:
    f.write(line * (mb * 1024 * 1024 // len(line)))
mixed = "Café über Straße Καλημέρα Привет 你好世界 😀 ok\n"
n = mb * 1024 * 1024 // len(mixed.encode())
with open(f"{work}/mixed.txt", "w") as f:
    f.write(mixed * n)
with open(f"{work}/small.txt", "w") as f:
    f.write((line * 20)[:1024])
PY

. "$(dirname "$0")/timing.sh"

median() { printf '%s\n' "$@" | median_of; }

# pair N PAUSE A B: N alternating runs of A and B, each after PAUSE seconds;
# prints "median(A) median(B)".
pair() {
  local n=$1 pause=$2 a=$3 b=$4 ta=() tb=()
  for _ in $(seq "$n"); do
    sleep "$pause"; ta+=("$(once_sh "$a")")
    sleep "$pause"; tb+=("$(once_sh "$b")")
  done
  echo "$(median "${ta[@]}") $(median "${tb[@]}")"
}

# row LABEL N TARGET A B: warm and cold medians of A beside B, and A/B.
row() {
  local label=$1 n=$2 target=$3 a=$4 b=$5 warm cold
  sh -c "$a" >/dev/null 2>&1; sh -c "$b" >/dev/null 2>&1  # into the page cache
  read -r wa wb <<<"$(pair "$n" 0 "$a" "$b")"
  read -r ca cb <<<"$(pair "$n" 3 "$a" "$b")"
  warm=$(ratio "$wa" "$wb")
  cold=$(ratio "$ca" "$cb")
  printf '%-34s warm %6.3fs / %6.3fs = %5.2f   cold %6.3fs / %6.3fs = %5.2f   (target cold <= %s)\n' \
    "$label" "$wa" "$wb" "$warm" "$ca" "$cb" "$cold" "$target"
}

echo "quillora time / peer time, medians of $pairs paired runs (load: $(cut -d' ' -f1-3 /proc/loadavg))"
row "1 KB upper / tr a-z A-Z" $((pairs * 4)) 2.0 \
  "$q run doUpperService < $work/small.txt" "tr a-z A-Z < $work/small.txt"
row "${mb} MB ASCII upper / tr" "$pairs" 0.8 \
  "$q run doUpperService < $work/ascii.txt" "tr a-z A-Z < $work/ascii.txt"
row "${mb} MB mixed upper / python upper" "$pairs" 0.2 \
  "$q run doUpperService < $work/mixed.txt" \
  "python3 -c 'import sys; sys.stdout.write(sys.stdin.read().upper())' < $work/mixed.txt"
row "${mb} MB mixed lower / python lower" "$pairs" 0.2 \
  "$q run doLowerService < $work/mixed.txt" \
  "python3 -c 'import sys; sys.stdout.write(sys.stdin.read().lower())' < $work/mixed.txt"
if command -v uconv >/dev/null; then
  row "${mb} MB mixed upper / uconv Any-Upper" "$pairs" 1.0 \
    "$q run doUpperService < $work/mixed.txt" "uconv -x Any-Upper < $work/mixed.txt"
fi

echo "floor, ${mb} MB mixed (cold medians)"
read -r tc tn <<<"$(pair "$pairs" 3 "cat $work/mixed.txt | wc -c" \
  "$q run doUnixLineEndingsService < $work/mixed.txt")"
read -r tu tl <<<"$(pair "$pairs" 3 "$q run doUpperService < $work/mixed.txt" \
  "$q run doLowerService < $work/mixed.txt")"
printf '  cat | wc -c                  %6.3fs\n' "$tc"
printf '  quillora, text unchanged     %6.3fs   (read, decode, encode, write)\n' "$tn"
printf '  quillora upper               %6.3fs   %5.2fx the unchanged run\n' "$tu" "$(ratio "$tu" "$tn")"
printf '  quillora lower               %6.3fs   %5.2fx the unchanged run\n' "$tl" "$(ratio "$tl" "$tn")"
if [ -x "$build/bench/quillora_bench" ]; then
  echo "  in one process, 1 MiB of UTF-16 (bench/case_bench.cc):"
  "$build/bench/quillora_bench" --benchmark_filter='BM_Case(Map/0|Decode/0|Encode/0|MapIcu/0)' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ {printf "    %-32s %10s %s\n", $1, $2, $3}'
fi

size=$(stat -c %s "$work/mixed.txt")
for service in doUpperService doLowerService; do
  kb=$(peak_kb sh -c "exec $q run $service < $work/mixed.txt")
  echo "  $service peak memory $((kb / 1024)) MB for $((size / 1048576)) MB input: $(ratio "$((kb * 1024))" "$size")x"
done
