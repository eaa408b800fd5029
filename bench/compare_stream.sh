#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of the streamed services, each as a multiple of
# `cat FILE > /dev/null` (the floor: the page cache's copy), warm (back to
# back) and cold (each run after a pause of a few seconds, as an on-demand
# service starts), on realistic text and on the same text spelt in ASCII;
# then the rows against the tools they compete with, the minor page faults
# of one streamed run (a few thousand: the piece buffers are reused), and
# the peak memory of upper and trim on a large ASCII file.
# Usage: bench/compare_stream.sh [build-dir] [megabytes] [pairs] [memory-gigabytes, 0 to skip]
set -euo pipefail
build=${1:-build}
mb=${2:-100}
pairs=${3:-5}
gb=${4:-4}
q="$(cd "$build" && pwd)/cli/quillora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
. "$(dirname "$0")/timing.sh"

realistic_inputs "$work" "$mb"
python3 - "$work" "$mb" <<'PY'
import sys
work, mb = sys.argv[1], int(sys.argv[2])
# Mixed scripts, for the case rows beyond ASCII.
unit = "Café über Straße Καλημέρα Привет 你好世界 😀 ok\n"
with open(f"{work}/mixed.txt", "w") as f:
    f.write(unit * (mb * 1000 * 1000 // len(unit.encode())))
PY
r="$work/real.txt" a="$work/ascii.txt" m="$work/mixed.txt"

echo "${mb} MB, whole process, medians of $pairs paired runs (load: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "As a multiple of cat FILE > /dev/null:"
printf "%-44s %6s %6s   %s\n" service warm cold target
for service in upper lower rotate unix-line-endings windows-line-endings macintosh-line-endings \
  remove-line-endings trim trim-left trim-right remove-multiple-spaces remove-multiple-feeds detab entab \
  capitalize-words shift-right; do
  floor_row "$service, realistic" "$pairs" "exec $q run $service $r" "$r" 4
  floor_row "$service, ASCII" "$pairs" "exec $q run $service $a" "$a" 4
done
floor_row "upper, mixed scripts" "$pairs" "exec $q run upper $m" "$m" 10
floor_row "lower, mixed scripts" "$pairs" "exec $q run lower $m" "$m" 10
floor_row "remove-attachments (whole text, unchanged)" "$pairs" "exec $q run remove-attachments $r" "$r" 3
floor_row "statistics" "$pairs" "exec $q run statistics $r" "$r" -

echo "Against the peer (quillora / peer):"
printf "%-40s %-30s %6s %6s   %s\n" service peer warm cold target
paired_row "unix-line-endings, realistic" 0.6 "$pairs" "exec $q run unix-line-endings < $r" "exec tr -d '\r' < $r" "tr -d '\\r'"
paired_row "remove-multiple-spaces, realistic" 0.67 "$pairs" "exec $q run remove-multiple-spaces < $r" \
  "exec tr -s ' ' < $r" "tr -s ' '"
paired_row "remove-multiple-feeds, realistic" 0.7 "$pairs" "exec $q run remove-multiple-feeds < $r" \
  "exec cat -s < $r" "cat -s"
paired_row "statistics, realistic" 0.3 "$pairs" "exec $q run statistics < $r" "exec wc -mlw < $r" "wc -mlw"
for service in trim remove-multiple-feeds windows-line-endings; do
  tr '\t' ' ' <"$r" >"$work/notabs.txt"
  paired_row "$service, realistic" 1.1 "$pairs" "exec $q run $service < $r" \
    "exec $q run $service < $work/notabs.txt" "the same without TABs"
done

faults=$(/usr/bin/time -f '%R' sh -c "exec $q run upper < $r" 2>&1 >/dev/null | tail -1)
echo "minor page faults, one streamed run of upper: $faults"

if [ "$gb" -gt 0 ]; then
  rm -f "$r" "$a" "$m" "$work/notabs.txt"
  (yes "The quick brown fox jumps over the lazy dog, again and again.   " || true) | head -c "${gb}G" >"$work/large.txt"
  for service in doUpperService doTrimService; do
    kb=$(peak_kb "$q" run "$service" "$work/large.txt")
    echo "peak memory, $service on ${gb} GiB ASCII: $((kb / 1024)) MiB (target < 64)"
  done
fi
