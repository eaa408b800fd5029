#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process RTF reading beside unrtf, on the same files: an RTF of about
# 10 MB with 100,000 style runs, and one twice as long (time should double).
# quillora reads the RTF, runs a service that keeps styles (lower case) and
# writes RTF again; unrtf --text only reads and prints the text, so the
# comparison favours unrtf.
# Usage: bench/rtf_vs_unrtf.sh [build-dir]
set -euo pipefail
build=${1:-build}
q="$build/cli/quillora"
command -v unrtf >/dev/null || { echo "unrtf is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
words = [
    "The harbour master counts the boats that come in with the tide, one by one, ",
    "and writes each name in the ledger: M\\u246\\'f6we, \\u926\\'3f\\u941\\'3fnia and the rest. ",
    "Nets are mended on the quay while the gulls wait for the catch to be sorted ",
]
def document(runs):
    out = ["{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\froman Times;}}\n",
           "{\\colortbl;\\red200\\green20\\blue20;\\red20\\green20\\blue200;}\n"]
    for i in range(runs):
        text = words[i % 3]
        fmt = "\\f%d\\fs%d\\b%s\\i%s\\cf%d " % (i % 7 == 3, 20 + 2 * (i % 5), "" if i % 3 == 1 else "0",
                                             "" if i % 4 == 2 else "0", i % 3)
        if i % 50 == 25:
            out.append('{\\field{\\*\\fldinst{HYPERLINK "https://example.com/ledger?e=%d"}}{\\fldrslt %s%s}}' % (i, fmt, text))
        else:
            out.append(fmt + text)
        if i % 10 == 9:
            out.append("\\par\n")
    out.append("}")
    return "".join(out)
for name, runs in (("10mb", 100000), ("20mb", 200000)):
    with open(f"{work}/{name}.rtf", "w") as f:
        f.write(document(runs))
PY

# Best of 3 runs, in seconds.
best() {
  local b=""
  for _ in 1 2 3; do
    local s e t
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  printf '%.3f' "$b"
}

printf '%-8s %10s %14s %14s %8s\n' file MB "quillora (s)" "unrtf (s)" ratio
for name in 10mb 20mb; do
  f="$work/$name.rtf"
  mb=$(echo "$(stat -c %s "$f") / 1000000" | bc -l)
  tq=$(best "$q" run doLowerService --type rtf --in "$f" --out "$work/out.rtf")
  tu=$(best unrtf --text "$f")
  printf '%-8s %10.1f %14s %14s %8.2f\n' "$name" "$mb" "$tq" "$tu" "$(echo "$tu / $tq" | bc -l)"
done
echo "ratio: unrtf time / quillora time (above 1: quillora is faster)"
