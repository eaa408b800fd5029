#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of the streamed services beside the tools they
# compete with, warm (back to back) and cold (each run after a pause of a few
# seconds, as an on-demand service starts), with `cat` as the floor, and the
# minor page faults of one streamed run (a few thousand: the piece buffers
# are reused); then the peak memory of upper and trim on a large ASCII file.
# Usage: bench/compare_stream.sh [build-dir] [megabytes] [pairs] [memory-gigabytes, 0 to skip]
set -euo pipefail
build=${1:-build}
mb=${2:-100}
pairs=${3:-5}
gb=${4:-4}
q="$build/cli/quillora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$mb" <<'PY'
import sys
work, mb = sys.argv[1], int(sys.argv[2])
size = mb * 1000 * 1000
# Text with runs of spaces and CR LF line ends, for the case, rotation, line
# ending and space rows.
line = "The quick  brown fox   jumps over the lazy dog, again    and again.\r\n"
with open(f"{work}/text.txt", "w", newline="") as f:
    f.write(line * (size // len(line)))
# LF text with runs of blank lines, for the feed row.
para = "The quick brown fox jumps over the lazy dog.\nAnd again.\n\n\n\n"
with open(f"{work}/feeds.txt", "w", newline="") as f:
    f.write(para * (size // len(para)))
PY

. "$(dirname "$0")/timing.sh"


# row NAME TARGET FILE QUILLORA-SERVICE PEER...: medians of paired ratios.
row() {
  local name=$1 target=$2 file=$3 service=$4
  shift 4
  local warm="" cold="" tq tp faults
  once_sh "$q run $service $file" >/dev/null
  for _ in $(seq "$pairs"); do
    tq=$(once_sh "exec $q run $service < $file")
    tp=$(once_sh "exec $* < $file")
    warm+="$(ratio "$tq" "$tp")"$'\n'
  done
  for _ in $(seq "$pairs"); do
    sleep 3
    tq=$(once_sh "exec $q run $service < $file")
    sleep 3
    tp=$(once_sh "exec $* < $file")
    cold+="$(ratio "$tq" "$tp")"$'\n'
  done
  faults=$(/usr/bin/time -f '%R' sh -c "exec $q run $service < $file" 2>&1 >/dev/null | tail -1)
  printf "%-34s %-28s %6s %6s   <= %-5s %8s\n" "$name" "$*" "$(median_of <<<"${warm%$'\n'}")" \
    "$(median_of <<<"${cold%$'\n'}")" "$target" "$faults"
}

echo "${mb} MB, whole process, medians of $pairs paired runs; ratio = quillora / peer (load: $(cut -d' ' -f1-3 /proc/loadavg))"
printf "%-34s %-28s %6s %6s   %-8s %8s\n" service peer warm cold "target" "faults"
row "doUpperService, ASCII" 0.8 "$work/text.txt" doUpperService tr a-z A-Z
row "doRotateService" 0.8 "$work/text.txt" doRotateService tr A-Za-z N-ZA-Mn-za-m
row "doUnixLineEndingsService" 0.8 "$work/text.txt" doUnixLineEndingsService tr -d "'\r'"
row "doRemoveMultipleSpacesService" 0.67 "$work/text.txt" doRemoveMultipleSpacesService tr -s "' '"
row "doRemoveMultipleFeedsService" 1.0 "$work/feeds.txt" doRemoveMultipleFeedsService cat -s

floor=""
for _ in $(seq "$pairs"); do
  sleep 3
  floor+="$(once_sh "exec cat < $work/text.txt")"$'\n'
done
tq=""
for _ in $(seq "$pairs"); do
  sleep 3
  tq+="$(once_sh "exec $q run doUpperService < $work/text.txt")"$'\n'
done
echo "floor: cat, cold $(median_of <<<"${floor%$'\n'}")s; doUpperService cold $(median_of <<<"${tq%$'\n'}")s"

if [ "$gb" -gt 0 ]; then
  rm -f "$work/text.txt" "$work/feeds.txt"
  (yes "The quick brown fox jumps over the lazy dog, again and again.   " || true) | head -c "${gb}G" >"$work/large.txt"
  for service in doUpperService doTrimService; do
    kb=$(peak_kb "$q" run "$service" "$work/large.txt")
    echo "peak memory, $service on ${gb} GiB ASCII: $((kb / 1024)) MiB (target < 64)"
  done
fi
