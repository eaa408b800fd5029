#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The services beside the tools people use for the same job, whole process:
# one table of ratios quillora / peer, warm (back to back) and cold (after a
# pause of a few seconds, as an on-demand service starts), each the median of
# paired runs, with the target of each row and `cat` of the same data cold as
# the floor. The text rows read realistic text (bench/realistic_text.py), the
# same for every row, and the main ones also its pure-ASCII spelling.
# Outputs are compared first where both sides compute the same.
# Usage: bench/compare_peers.sh [build-dir] [megabytes] [pairs]
set -euo pipefail
build=${1:-build}
mb=${2:-100}
pairs=${3:-5}
q="$(cd "$build" && pwd)/cli/quillora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 PYTHONIOENCODING=utf-8
. "$(dirname "$0")/timing.sh"

realistic_inputs "$work" "$mb"
python3 - "$work" "$mb" <<'PY'
import os, sys
work, mb = sys.argv[1], int(sys.argv[2])
size = mb * 1000 * 1000
def fill(name, unit):
    with open(f"{work}/{name}", "w", newline="") as f:
        f.write(unit * (size // len(unit.encode())))
fill("mixed.txt", "Café über Straße Καλημέρα Привет 你好世界 😀 ok\n")
with open(f"{work}/real.txt", "rb") as f, open(f"{work}/small.txt", "wb") as g:
    g.write(f.read(1024))
with open(f"{work}/real.txt", "rb") as f, open(f"{work}/lines.txt", "wb") as g:
    g.write(f.read(30_000_000).rsplit(b"\n", 1)[0] + b"\n")
root = f"{work}/folder"
for d in range(100):
    os.makedirs(f"{root}/d{d:03d}")
    for i in range(999):
        os.close(os.open(f"{root}/d{d:03d}/f{i:04d}.txt", os.O_CREAT | os.O_WRONLY, 0o644))
PY

same() {
  if ! cmp -s <(sh -c "$1") <(sh -c "$2"); then echo "outputs differ: $1 / $2" >&2; exit 1; fi
}
r="$work/real.txt" a="$work/ascii.txt" m="$work/mixed.txt"
same "$q run upper < $a" "tr a-z A-Z < $a"
same "$q run rotate < $r" "tr A-Za-z N-ZA-Mn-za-m < $r"
same "$q run unix-line-endings < $r" "tr -d '\r' < $r"
same "$q run --tab-width 4 detab < $a" "expand -t 4 < $a"
same "$q run upper < $m" "python3 -c 'import sys; sys.stdout.write(sys.stdin.read().upper())' < $m"
same "$q run lower < $m" "python3 -c 'import sys; sys.stdout.write(sys.stdin.read().lower())' < $m"
py() { echo "python3 -c 'import sys; sys.stdout.write(sys.stdin.read().$1())' < $m"; }

echo "${mb} MB unless said, whole process, medians of $pairs paired runs; ratio = quillora / peer (load: $(cut -d' ' -f1-3 /proc/loadavg))"
printf "%-40s %-30s %6s %6s   %s\n" service peer warm cold "target (cold)"
paired_row "doUpperService, ASCII" 0.8 "$pairs" "$q run upper < $a" "tr a-z A-Z < $a" "tr a-z A-Z"
paired_row "doUpperService, realistic" 0.8 "$pairs" "$q run upper < $r" "tr a-z A-Z < $r" "tr a-z A-Z"
paired_row "doUpperService, mixed scripts" 0.2 "$pairs" "$q run upper < $m" "$(py upper)" "python3 str.upper"
paired_row "doLowerService, mixed scripts" 0.2 "$pairs" "$q run lower < $m" "$(py lower)" "python3 str.lower"
paired_row "doRotateService" 0.8 "$pairs" "$q run rotate < $r" "tr A-Za-z N-ZA-Mn-za-m < $r" "tr ROT13"
for f in "$r" "$a"; do
  kind=realistic; [ "$f" = "$a" ] && kind=ASCII
  paired_row "doUnixLineEndingsService, $kind" 0.6 "$pairs" "$q run unix-line-endings < $f" "tr -d '\r' < $f" \
    "tr -d '\\r'"
  paired_row "doDetabService (width 4), $kind" 0.5 "$pairs" "$q run --tab-width 4 detab < $f" "expand -t 4 < $f" \
    "expand -t 4"
  paired_row "doEntabService (width 4), $kind" 0.33 "$pairs" "$q run --tab-width 4 entab < $f" \
    "unexpand -a -t 4 < $f" "unexpand -a -t 4"
  paired_row "doRemoveMultipleSpacesService, $kind" 0.67 "$pairs" "$q run remove-multiple-spaces < $f" \
    "tr '\t' ' ' < $f | tr -s ' '" "tr '\\t' ' ' | tr -s ' '"
  paired_row "doRemoveMultipleFeedsService, $kind" 0.7 "$pairs" "$q run remove-multiple-feeds < $f" "cat -s < $f" \
    "cat -s"
  paired_row "statistics, $kind" 0.3 "$pairs" "$q run statistics < $f" "wc -mlw < $f" "wc -mlw"
done
printf %s "$work/folder" > "$work/folder.path"
paired_row "doInsertPathService, 100k entries" 1.0 "$pairs" "$q run insert-path < $work/folder.path" \
  "find $work/folder -mindepth 1" "find DIR -mindepth 1"
paired_row "1 KB request, doUpperService" 2.0 "$pairs" "$q run upper < $work/small.txt" \
  "tr a-z A-Z < $work/small.txt" "tr a-z A-Z"
paired_row "sort, 30 MB of the realistic text" 0.7 "$pairs" "$q run sort-ascending < $work/lines.txt" \
  "sort -f < $work/lines.txt" "sort -f"
floor=""
for _ in $(seq "$pairs"); do sleep 3; floor+="$(once_sh "cat < $r | wc -c")"$'\n'; done
echo "floor: cat of the realistic file into a pipe, cold: $(median_of <<<"${floor%$'\n'}") s"
for service in upper trim detab sort-ascending reformat; do
  kb=$(peak_kb sh -c "exec $q run $service < $r")
  echo "peak memory, $service on $(( $(stat -c %s "$r") / 1000000 )) MB realistic text: $((kb / 1024)) MB"
done
