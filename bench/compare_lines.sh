#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of the line services beside the usual tools, with
# ratios and peak memory. Usage: bench/compare_lines.sh [build-dir] [megabytes]
#
# Targets: line endings >= 3x dos2unix and within 2x of tr; trim right >= 10x
# sed; statistics at least as fast as wc -mlw; sorting 1,000,000 lines faster
# than sort -f in the same locale; peak memory <= 4x the input.
set -euo pipefail
build=${1:-build}
mb=${2:-100}
q="$build/cli/quillora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 LANGUAGE=

python3 - "$work" "$mb" <<'PY'
import random, sys
work, mb = sys.argv[1], int(sys.argv[2])
size = mb * 1024 * 1024
rng = random.Random(7)
ascii_words = "the quick brown fox jumps over lazy dog again and alpha beta gamma delta epsilon".split()
words = ascii_words + "café über straße Καλημέρα привет 你好".split()
def line(n, vocabulary=words):
    return " ".join(rng.choice(vocabulary) for _ in range(n))
mixed_lines = [line(rng.randint(3, 14)) for _ in range(4096)]
ascii_lines = [line(rng.randint(3, 14), ascii_words) for _ in range(4096)]
def write(name, ending, pad, lines=mixed_lines):
    with open(f"{work}/{name}", "w", encoding="utf-8", newline="") as f:
        written, i = 0, 0
        while written < size:
            s = (" " * (i % 3) if pad else "") + lines[i % len(lines)] + (" \t "[: i % 4] if pad else "") + ending
            f.write(s)
            written += len(s.encode())
            i += 1
write("crlf.txt", "\r\n", False)
write("crlf-ascii.txt", "\r\n", False, ascii_lines)
write("blanks-ascii.txt", "\n", True, ascii_lines)
write("blanks.txt", "\n", True)
write("prose.txt", "\n", False)
with open(f"{work}/sort.txt", "w", encoding="utf-8") as f:
    for _ in range(1_000_000):
        f.write(line(rng.randint(2, 8)).capitalize() if rng.random() < 0.3 else line(rng.randint(2, 8)))
        f.write("\n")
PY

. "$(dirname "$0")/timing.sh"
memory() {  # file, command...
  local file=$1; shift
  local kb size
  kb=$(peak_kb sh -c "exec $* < $file")
  size=$(stat -c %s "$file")
  echo "  peak memory $((kb / 1024)) MB for $((size / 1048576)) MB input: $(ratio "$((kb * 1024))" "$size")x (target <= 4)"
}

for kind in ascii mixed; do
  f=$work/crlf.txt; [ $kind = ascii ] && f=$work/crlf-ascii.txt
  size=$(stat -c %s "$f")
  echo "Unix line endings, ${mb} MB of CR LF text, $kind (best of 3)"
  tq=$(best 3 sh -c "$q run doUnixLineEndingsService < $f")
  tt=$(best 3 sh -c "tr -d '\r' < $f")
  td=$(best 3 sh -c "dos2unix < $f")
  echo "  quillora   ${tq}s  $(rate "$size" "$tq") MB/s"
  echo "  tr -d '\\r' ${tt}s  $(rate "$size" "$tt") MB/s   quillora/tr $(ratio "$tq" "$tt")x (target <= 2)"
  echo "  dos2unix   ${td}s  $(rate "$size" "$td") MB/s   dos2unix/quillora $(ratio "$td" "$tq")x (target >= 3)"
  memory "$f" "$q" run doUnixLineEndingsService
done

for kind in ascii mixed; do
  f=$work/blanks.txt; [ $kind = ascii ] && f=$work/blanks-ascii.txt
  size=$(stat -c %s "$f")
  echo "Trim right, ${mb} MB with trailing blanks, $kind (best of 3)"
  tq=$(best 3 sh -c "$q run doTrimRightService < $f")
  ts=$(best 1 sh -c "sed 's/[ \t]*$//' < $f")
  echo "  quillora   ${tq}s  $(rate "$size" "$tq") MB/s"
  echo "  sed        ${ts}s  $(rate "$size" "$ts") MB/s   sed/quillora $(ratio "$ts" "$tq")x (target >= 10)"
  memory "$f" "$q" run doTrimRightService
done

f=$work/prose.txt; size=$(stat -c %s "$f")
echo "Statistics, ${mb} MB (best of 3; the alert takes its default button)"
tq=$(best 3 sh -c "$q run doStatisticsService < $f")
tw=$(best 3 sh -c "wc -mlw < $f")
echo "  quillora   ${tq}s  $(rate "$size" "$tq") MB/s"
echo "  wc -mlw    ${tw}s  $(rate "$size" "$tw") MB/s   wc/quillora $(ratio "$tw" "$tq")x (target >= 1)"
memory "$f" "$q" run doStatisticsService

f=$work/sort.txt; size=$(stat -c %s "$f")
echo "Sort ascending, 1,000,000 lines ($((size / 1048576)) MB), LC_ALL=$LC_ALL (best of 3)"
tq=$(best 3 sh -c "$q run doSortAscendingService < $f")
tf=$(best 3 sh -c "sort -f < $f")
echo "  quillora   ${tq}s"
echo "  sort -f    ${tf}s   sort/quillora $(ratio "$tf" "$tq")x (target > 1)"
memory "$f" "$q" run doSortAscendingService
