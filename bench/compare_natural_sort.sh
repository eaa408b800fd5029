#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Natural-order sort of a million file names, whole process: our driver
# (bench/natural_sort_main.cc) beside `sort -V`, with the ratio.
# Usage: bench/compare_natural_sort.sh [build-dir] [names]
set -euo pipefail
build=${1:-build}
count=${2:-1000000}
ours="$(cd "$build" && pwd)/bench/quillora_natural_sort"
source "$(dirname "$0")/timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A folder's worth of distinct names, shuffled: camera numbers, dated photos,
# scans, tracks, versions (the same forms as bench/natural_order_bench.cc).
python3 - "$count" > "$work/names.txt" <<'PY'
import random, sys
n = int(sys.argv[1])
names = [f"IMG_{i}.jpg" for i in range(1, 400001)]
names += [f"DSC{i:05d}.JPG" for i in range(100000)]
names += [f"IMG_2024-{m:02d}-{d:02d}_{k:03d}.jpg" for m in range(1, 13) for d in range(1, 29) for k in range(600)]
names += [f"Scan {i} ({j}).pdf" for i in range(1, 20001) for j in range(1, 6)]
names += [f"track{t:02d} - Part {i}.mp3" for t in range(1, 100) for i in range(1, 1001)]
names += [f"report-v{i}.{j}.txt" for i in range(1, 1001) for j in range(100)]
random.Random(14).shuffle(names)
sys.stdout.write("\n".join(names[:n]) + "\n")
PY

# Both must put out the same lines (in their own orders) and ours must be
# ordered the way `sort -V` orders names that differ only in numbers.
cmp -s <("$ours" < "$work/names.txt" | LC_ALL=C sort) <(LC_ALL=C sort "$work/names.txt") \
  || { echo "the driver lost or changed lines" >&2; exit 1; }
grep '^IMG_[0-9]*\.jpg$' "$work/names.txt" > "$work/img.txt" || true
cmp -s <("$ours" < "$work/img.txt") <(LC_ALL=C sort -V "$work/img.txt") \
  || { echo "IMG_N.jpg names differ from sort -V's order" >&2; exit 1; }

# Each run reads the file afresh (a redirection around `best` would feed the
# first run only).
t_ours=$(best 5 bash -c '"$0" < "$1"' "$ours" "$work/names.txt")
t_ours_i=$(best 5 bash -c '"$0" -i < "$1"' "$ours" "$work/names.txt")
t_sort=$(best 5 env LC_ALL=C sort -V "$work/names.txt")
echo "names: $count"
echo "quillora_natural_sort:     ${t_ours}s"
echo "quillora_natural_sort -i:  ${t_ours_i}s"
echo "sort -V:                   ${t_sort}s"
echo "sort -V / ours:            $(ratio "$t_sort" "$t_ours")x"
echo "sort -V / ours (-i):       $(ratio "$t_sort" "$t_ours_i")x"
