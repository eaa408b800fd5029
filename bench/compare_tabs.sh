#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of detab and entab beside expand and unexpand, warm
# (back to back) and cold (after a pause of a few seconds, as an on-demand
# service starts), as medians of paired runs.
#
#   bench/compare_tabs.sh [build-dir] [megabytes] [pairs]
#
# Targets (Quillora time / peer time, cold): detab width 4 against
# `expand -t 4` at most 0.5, entab against `unexpand -a -t 4` at most 0.33.
# A plain `cat` of the same data is printed as the floor, and the minor page
# faults of one run of each (a streamed run reuses its piece buffers, so a
# few thousand for any size).
set -euo pipefail
build=${1:-build}
mb=${2:-100}
pairs=${3:-5}
q="$build/cli/quillora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"  # the default tab width 4, whatever the user set

python3 - "$work" "$mb" <<'PY'
import random, sys
work, mb = sys.argv[1], int(sys.argv[2])
random.seed(1)
words = ("the harbour opens at six and first ferry leaves little later than usual "
         "because of tide bring signed forms with you").split()
out, size, target = [], 0, mb * 1024 * 1024
while size < target:
    line = "\t" * random.randint(0, 3) + " ".join(random.choice(words) for _ in range(random.randint(2, 8)))
    if random.random() < 0.3: line += "\t// note"
    line += "\n"
    out.append(line); size += len(line)
open(f"{work}/tabs.txt", "w").write("".join(out))
PY
expand -t 4 < "$work/tabs.txt" > "$work/spaces.txt"


. "$(dirname "$0")/timing.sh"

# Paired runs of Quillora and its peer, in alternating order; prints the
# median times and the median of the pairs' ratios.
pairs() {
  local mode=$1 ours=$2 peer=$3 tq tp
  : > "$work/q"; : > "$work/p"; : > "$work/r"
  for k in $(seq "$pairs"); do
    if [ $((k % 2)) = 1 ]; then
      [ "$mode" = cold ] && sleep 3
      tq=$(once_sh "$ours")
      [ "$mode" = cold ] && sleep 3
      tp=$(once_sh "$peer")
    else
      [ "$mode" = cold ] && sleep 3
      tp=$(once_sh "$peer")
      [ "$mode" = cold ] && sleep 3
      tq=$(once_sh "$ours")
    fi
    echo "$tq" >> "$work/q"; echo "$tp" >> "$work/p"; echo "scale=4; $tq / $tp" | bc -l >> "$work/r"
  done
  printf '  %-4s quillora %.3fs  peer %.3fs  ratio %.2f\n' "$mode" "$(median_of < "$work/q")" \
    "$(median_of < "$work/p")" "$(median_of < "$work/r")"
}

# Minor page faults of one run of a command line.
faults() { /usr/bin/time -f '%R' sh -c "exec $1" 2>&1 >/dev/null | tail -1; }

row() {
  local name=$1 target=$2 ours=$3 peer=$4 input=$5
  echo "$name (target cold <= $target), $mb MB, load $(cut -d' ' -f1-3 /proc/loadavg)"
  pairs warm "$ours" "$peer"
  pairs cold "$ours" "$peer"
  echo "  page faults: quillora $(faults "$ours"), peer $(faults "$peer")"
  [ -n "$input" ] && pairs cold "cat $input" "$peer" | sed 's/quillora/cat     /'
}

"$q" run doDetabService < "$work/tabs.txt" > "$work/detab.out"
cmp -s "$work/detab.out" "$work/spaces.txt" && echo "detab output equals expand -t 4" ||
  echo "detab output DIFFERS from expand -t 4"
"$q" run doEntabService < "$work/spaces.txt" > "$work/entab.out"
unexpand -a -t 4 < "$work/spaces.txt" > "$work/unexpand.out"
cmp -s "$work/entab.out" "$work/unexpand.out" && echo "entab output equals unexpand -a -t 4" ||
  echo "entab output differs from unexpand -a -t 4 (it turns a lone blank before a stop into a TAB too)"

row "doDetabService vs expand -t 4" 0.5 "$q run doDetabService < $work/tabs.txt" \
  "expand -t 4 < $work/tabs.txt" "$work/tabs.txt"
row "doEntabService vs unexpand -a -t 4" 0.33 "$q run doEntabService < $work/spaces.txt" \
  "unexpand -a -t 4 < $work/spaces.txt" "$work/spaces.txt"
