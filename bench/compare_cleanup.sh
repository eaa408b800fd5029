#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of the tab, collapsing and reformatting services
# beside the usual tools, with ratios, and of the styled forms on RTF of
# growing size with one run per 100 characters.
#
#   bench/compare_cleanup.sh [build-dir] [megabytes] [styled-megabytes]
#
# Every time is the best of a few runs (the machine may be shared). Where a
# peer computes the same result, the outputs are compared too.
set -euo pipefail
build=${1:-build}
mb=${2:-100}
styled_mb=${3:-10}
q="$build/cli/quillora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"  # the default tab width 4, whatever the user set

python3 - "$work" "$mb" "$styled_mb" <<'PY'
import random, sys
work, mb, styled_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(1)
words = ("the harbour opens at six and first ferry leaves little later than usual "
         "because of tide bring signed forms with you").split()
def sentence(n): return " ".join(random.choice(words) for _ in range(n))
target = mb * 1024 * 1024

# Code-like lines: TAB indentation and TABs before comments.
out, size = [], 0
while size < target:
    line = "\t" * random.randint(0, 3) + sentence(random.randint(2, 8))
    if random.random() < 0.3: line += "\t// " + sentence(3)
    line += "\n"
    out.append(line); size += len(line)
open(f"{work}/tabs.txt", "w").write("".join(out))

# Quoted mail: paragraphs of "> " lines, blank quote lines between them, and
# double spaces before many words.
out, size = [], 0
while size < target:
    para = "".join("> " + sentence(random.randint(6, 12)).replace(" the ", "  the ") + "\n"
                   for _ in range(random.randint(2, 6))) + ">\n"
    out.append(para); size += len(para)
open(f"{work}/mail.txt", "w").write("".join(out))

# Styled mail as RTF: one run per 100 characters or so, alternating plain,
# bold, coloured and larger text, with a link every tenth run.
def rtf(megabytes):
    body, size, run = [], 0, 0
    while size < megabytes * 1024 * 1024:
        text = sentence(16)[:96].replace("\\", "") + "  "
        kind = run % 10
        if kind == 9:
            piece = '{\\field{\\*\\fldinst{HYPERLINK "https://example.org/%d"}}{\\fldrslt \\cf1 \\ul %s}}' % (run, text)
        else:
            piece = ["", "\\b ", "", "\\cf1 ", "", "\\fs36 ", "", "\\b ", "", ""][kind] + text + \
                    ["", "\\b0 ", "", "\\cf0 ", "", "\\fs24 ", "", "\\b0 ", "", ""][kind]
        if run % 3 == 2: piece += "\\\n> \\tab "
        body.append(piece); size += len(text); run += 1
    open(f"{work}/styled-runs-{megabytes:g}", "w").write(str(run))
    return ("{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
            "{\\colortbl;\\red255\\green255\\blue255;\\red0\\green0\\blue233;}\n\\f0\\fs24 \\cf0 "
            + "".join(body) + "}")
for part in (4, 2, 1):
    open(f"{work}/styled-{part}.rtf", "w").write(rtf(styled_mb / part))
open(f"{work}/styled-runs", "w").write(open(f"{work}/styled-runs-{styled_mb:g}").read())
PY
expand -t 4 < "$work/tabs.txt" > "$work/spaces.txt"

# Best of N runs of a command line, in seconds.
best() {
  local n=$1 cmd=$2 b=""
  for _ in $(seq "$n"); do
    local s e t
    s=$(date +%s.%N)
    sh -c "$cmd" > /dev/null
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  printf '%.3f' "$b"
}
mbps() { echo "scale=0; $(stat -c %s "$1") / $2 / 1000000" | bc -l; }
ratio() { echo "scale=2; $1 / $2" | bc -l; }

compare() {  # handler, peer command, input, target ratio, same output expected (yes/no)
  local handler=$1 peer=$2 input=$3 target=$4 same=$5
  local tq tp
  tq=$(best 3 "$q run $handler < $input")
  tp=$(best 3 "$peer < $input")
  printf '  %-32s %7ss %5s MB/s   %-18s %7ss %5s MB/s   peer/quillora %5sx (target >= %s)\n' \
    "$handler" "$tq" "$(mbps "$input" "$tq")" "$peer" "$tp" "$(mbps "$input" "$tp")" "$(ratio "$tp" "$tq")" "$target"
  if [ "$same" = yes ]; then
    if cmp -s <($q run "$handler" < "$input") <(sh -c "$peer < $input"); then echo "    same output as $peer"
    else echo "    OUTPUT DIFFERS from $peer"; fi
  fi
}

echo "${mb} MB, whole process (best of 3)"
compare doDetabService "expand -t 4" "$work/tabs.txt" 2 yes
compare doEntabService "unexpand -a -t 4" "$work/spaces.txt" 3 no  # unexpand leaves single spaces
compare doRemoveMultipleSpacesService "tr -s ' '" "$work/mail.txt" 1 yes
compare doReformatService "fmt -w 1000" "$work/mail.txt" 5 no
tn=$(best 3 "$q run doRemoveAttachmentsService < $work/mail.txt")
echo "  reading and writing alone (remove-attachments on plain text): ${tn}s"

echo "Styled RTF, whole process (best of 3): seconds per MB should stay flat"
for handler in doRemoveLinksService doRemoveMultipleSpacesService doRemoveMultipleFeedsService \
               doRemoveQuotesService doDetabService doEntabService doReformatService doUpperService; do
  line="  $(printf '%-30s' "$handler")"
  for part in 4 2 1; do
    f="$work/styled-$part.rtf"
    t=$(best 3 "$q run $handler --in $f")
    size=$(echo "scale=1; $(stat -c %s "$f") / 1048576" | bc -l)
    line+="$(printf '  %5s MB %6ss (%s s/MB)' "$size" "$t" "$(echo "scale=3; $t / $size" | bc -l)")"
  done
  echo "$line"
done
echo "  (the largest document has $(cat "$work/styled-runs") runs of about 100 characters)"
