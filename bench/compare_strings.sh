#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of the string operations beside the usual tools, with
# ratios: counting beside grep -c -F, replace-all beside sed, mail unwrapping
# beside fmt, reading Windows-1252 beside iconv, and what detection costs on
# a UTF-8 file. With a third argument, also reads a file of that many GB and
# reports the peak memory against the size of its text.
# Usage: bench/compare_strings.sh [build-dir] [megabytes] [big-file-gigabytes]
set -euo pipefail
build=${1:-build}
mb=${2:-100}
big=${3:-}
tool="$(cd "$build" && pwd)/bench/quillora_strings_tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$mb" <<'PY'
import random, sys
work, mb = sys.argv[1], int(sys.argv[2])
size = mb * 1024 * 1024
rng = random.Random(7)
vocab = ("harbour opens at six and the first ferry leaves little later than usual tide when weather "
         "Monday north Station in of pier keeper lamp").split()

def words(n):
    out, length, line = [], 0, 0
    while length < n:
        w = rng.choice(vocab)
        line += 1
        out.append(w + ("\n" if line % 12 == 0 else " "))
        length += len(w) + 1
    return "".join(out)[:n]

base = words(size)
needles = {"1": "Q", "4": "zqxj", "32": "Zebras quietly x-ray jugs (#32)!"}
for name, n in needles.items():
    t = list(base)
    for at in range(64 * 1024, size - len(n), 64 * 1024):
        t[at:at + len(n)] = n
    with open(f"{work}/needle{name}.txt", "w") as f:
        f.write("".join(t))

t = list(base)
for at in range(50, size - 4, 100):
    t[at:at + 4] = "abcd"
with open(f"{work}/replace.txt", "w") as f:
    f.write("".join(t))

# Mail: lines of 72 columns, now and then quoted, listed or ending a paragraph.
flat = base.replace("\n", " ")
lines, at = [], 0
while at < len(flat):
    k = rng.randrange(20)
    lines.append(("> " if k == 0 else "- " if k == 1 else "") + flat[at:at + 72] + ("\n\n" if k == 2 else "\n"))
    at += 72
with open(f"{work}/mail.txt", "w") as f:
    f.write("".join(lines))

latin = "Caf\u00e9 \u00fcber Stra\u00dfe na\u00efve fa\u00e7ade \u2013 \u201cquoted\u201d d\u00e9j\u00e0 vu, 10 \u20ac se\u00f1or\n"
text = latin * (size // len(latin.encode("cp1252")))
with open(f"{work}/cp1252.txt", "wb") as f:
    f.write(text.encode("cp1252"))
with open(f"{work}/utf8.txt", "w") as f:
    f.write(text)
PY

# shellcheck source=bench/timing.sh
. "$(dirname "$0")/timing.sh"

# The outputs must agree before the times mean anything.
for n in 1 4 32; do
  needle=$(case $n in 1) echo Q ;; 4) echo zqxj ;; *) echo 'Zebras quietly x-ray jugs (#32)!' ;; esac)
  [ "$("$tool" count "$needle" "$work/needle$n.txt")" = "$(grep -c -F -- "$needle" "$work/needle$n.txt")" ] \
    || { echo "count of $needle differs from grep's" >&2; exit 1; }
done
cmp -s <("$tool" replace abcd abcdefgh "$work/replace.txt") <(sed 's/abcd/abcdefgh/g' "$work/replace.txt") \
  || { echo "replace-all output differs from sed's" >&2; exit 1; }
cmp -s <("$tool" read 12 "$work/cp1252.txt" 2>/dev/null) <(iconv -f CP1252 -t UTF-16LE "$work/cp1252.txt") \
  || { echo "Windows-1252 text differs from iconv's" >&2; exit 1; }
[ "$("$tool" read 0 "$work/utf8.txt" 2>&1 >/dev/null)" = 4 ] || { echo "UTF-8 not detected" >&2; exit 1; }

echo "Counting, ${mb} MB, whole process (best of 3)"
for n in 1 4 32; do
  needle=$(case $n in 1) echo Q ;; 4) echo zqxj ;; *) echo 'Zebras quietly x-ray jugs (#32)!' ;; esac)
  tq=$(best 3 "$tool" count "$needle" "$work/needle$n.txt")
  # Into a file: writing to /dev/null, grep stops at the first match.
  tg=$(best 3 sh -c 'grep -c -F -- "$1" "$2" > "$3"' grep "$needle" "$work/needle$n.txt" "$work/count")
  tc=$(best 3 "$tool" count-i "$needle" "$work/needle$n.txt")
  echo "  $n units: quillora ${tq}s, ignoring case ${tc}s; grep -c -F ${tg}s   quillora/grep $(ratio "$tq" "$tg")x"
done

echo "Replace-all abcd -> abcdefgh, $((mb * 10000)) hits, whole process (best of 3)"
tq=$(best 3 "$tool" replace abcd abcdefgh "$work/replace.txt")
ts=$(best 3 sed 's/abcd/abcdefgh/g' "$work/replace.txt")
echo "  quillora ${tq}s; sed ${ts}s   sed/quillora $(ratio "$ts" "$tq")x (target >= 3)"

echo "Mail unwrapping, ${mb} MB, whole process (best of 3)"
tq=$(best 3 "$tool" unwrap "$work/mail.txt")
tf=$(best 3 fmt -w 1000 "$work/mail.txt")
echo "  quillora ${tq}s; fmt -w 1000 ${tf}s   fmt/quillora $(ratio "$tf" "$tq")x (target >= 5)"

echo "Reading ${mb} MB of Windows-1252, whole process (best of 3)"
tq=$(best 3 "$tool" read 12 "$work/cp1252.txt")
ti=$(best 3 iconv -f CP1252 -t UTF-16LE "$work/cp1252.txt")
echo "  quillora ${tq}s; iconv ${ti}s   iconv/quillora $(ratio "$ti" "$tq")x (target >= 2)"

echo "Reading ${mb} MB of UTF-8, given and detected (best of 9)"
tg=$(best 9 "$tool" read 4 "$work/utf8.txt")
td=$(best 9 "$tool" read 0 "$work/utf8.txt")
echo "  given ${tg}s; detected ${td}s   detected/given $(ratio "$td" "$tg")x (target < 1.10)"

if [ -n "$big" ]; then
  python3 - "$work/big.txt" "$big" <<'PY'
import sys
line = "Caf\u00e9 \u00fcber Stra\u00dfe, the harbour opens at six and the first ferry leaves.\n".encode()
size = int(float(sys.argv[2]) * 1024 ** 3)
with open(sys.argv[1], "wb") as f:
    chunk = line * (64 * 1024 * 1024 // len(line))
    written = 0
    while written < size:
        f.write(chunk)
        written += len(chunk)
PY
  bytes=$(stat -c %s "$work/big.txt")
  rss=$(peak_kb "$tool" read 0 "$work/big.txt")
  units=$(( $("$tool" read 4 "$work/big.txt" 2>/dev/null | wc -c) / 2 ))
  echo "Reading a $((bytes >> 20)) MB UTF-8 file, detected: peak ${rss} kB for a text of $((units * 2 / 1024)) kB" \
       "($(ratio "$rss" $((units * 2 / 1024)))x the text)"
fi
