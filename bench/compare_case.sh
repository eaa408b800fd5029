#!/usr/bin/env bash
# Whole-process timings of the case services beside the usual tools, with
# ratios. Usage: bench/compare_case.sh [build-dir] [megabytes]
set -euo pipefail
build=${1:-build}
mb=${2:-100}
q="$build/cli/quillora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

echo "1 KB, whole process (best of 30)"
tq=$(best 30 sh -c "$q run doUpperService < $work/small.txt")
tt=$(best 30 sh -c "tr a-z A-Z < $work/small.txt")
echo "  quillora run doUpperService  ${tq}s"
echo "  tr a-z A-Z                   ${tt}s   ratio $(ratio "$tq" "$tt")x (target <= 3)"

size=$(stat -c %s "$work/ascii.txt")
echo "${mb} MB ASCII, whole process (best of 3)"
tq=$(best 3 sh -c "$q run doUpperService < $work/ascii.txt")
tt=$(best 3 sh -c "tr a-z A-Z < $work/ascii.txt")
echo "  quillora  ${tq}s  $(echo "scale=0; $size / $tq / 1000000" | bc -l) MB/s"
echo "  tr        ${tt}s  $(echo "scale=0; $size / $tt / 1000000" | bc -l) MB/s   quillora/tr $(ratio "$tq" "$tt")x (target <= 2)"

size=$(stat -c %s "$work/mixed.txt")
echo "${mb} MB mixed scripts, whole process (best of 3)"
tq=$(best 3 sh -c "$q run doUpperService < $work/mixed.txt")
tp=$(best 1 sh -c "python3 -c 'import sys; sys.stdout.write(sys.stdin.read().upper())' < $work/mixed.txt")
echo "  quillora  ${tq}s  $(echo "scale=0; $size / $tq / 1000000" | bc -l) MB/s"
echo "  python3   ${tp}s  python/quillora $(ratio "$tp" "$tq")x (target >= 5)"
if command -v uconv >/dev/null; then
  tu=$(best 1 sh -c "uconv -x Any-Upper < $work/mixed.txt")
  echo "  uconv     ${tu}s  uconv/quillora $(ratio "$tu" "$tq")x (target > 1)"
fi
kb=$(peak_kb sh -c "exec $q run doUpperService < $work/mixed.txt")
echo "  peak memory $((kb / 1024)) MB for $((size / 1048576)) MB input: $(ratio "$((kb * 1024))" "$size")x (target <= 4)"
