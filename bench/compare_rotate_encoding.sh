#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of ROT13, the Mac-to-Windows re-reading and the folder
# listing beside the usual tools, with ratios.
# Usage: bench/compare_rotate_encoding.sh [build-dir] [megabytes] [files]
set -euo pipefail
build=${1:-build}
mb=${2:-100}
files=${3:-100000}
q="$(cd "$build" && pwd)/cli/quillora"
export QUILLORA_RESOURCES=${QUILLORA_RESOURCES:-$(cd "$build" && pwd)/share/quillora}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$mb" "$files" <<'PY'
import os, sys
work, mb, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
line = "The quick brown fox jumps over the lazy dog, again and again.\n"
with open(f"{work}/ascii.txt", "w") as f:
    f.write(line * (mb * 1024 * 1024 // len(line)))
# Text that Windows-1252 holds, with a non-ASCII letter every few characters.
latin = "Caf\u00e9 \u00fcber Stra\u00dfe na\u00efve fa\u00e7ade \u2013 \u201cquoted\u201d d\u00e9j\u00e0 vu, 10 \u20ac se\u00f1or\n"
n = mb * 1024 * 1024 // len(latin.encode())
with open(f"{work}/latin.txt", "w") as f:
    f.write(latin * n)
# files spread over 10 x 10 folders, as a project tree would be.
root = f"{work}/tree"
per = max(1, files // 100)
for a in range(10):
    for b in range(10):
        d = f"{root}/d{a}/e{b}"
        os.makedirs(d)
        for i in range(per):
            os.close(os.open(f"{d}/f{i:05d}", os.O_CREAT | os.O_WRONLY, 0o644))
with open(f"{work}/tree.path", "w") as f:
    f.write(root)
PY

# Best of N runs, in seconds.
best() {
  local n=$1; shift
  local b=""
  for _ in $(seq "$n"); do
    local s e t
    s=$(date +%s.%N)
    "$@" >/dev/null
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
ratio() { echo "scale=2; $1 / $2" | bc -l; }
rate() { echo "scale=0; $1 / $2 / 1000000" | bc -l; }

# The outputs must agree before the times mean anything.
cmp -s <("$q" run doRotateService < "$work/ascii.txt") <(tr 'A-Za-z' 'N-ZA-Mn-za-m' < "$work/ascii.txt") \
  || { echo "ROT13 output differs from tr's" >&2; exit 1; }
cmp -s <("$q" run doMac2WindowsService < "$work/latin.txt") \
       <(iconv -f UTF-8 -t WINDOWS-1252//TRANSLIT < "$work/latin.txt" | iconv -f MACINTOSH -t UTF-8) \
  || echo "note: Mac-to-Windows output differs from iconv's (iconv's Mac OS Roman table is older)"
cmp -s <("$q" run doInsertPathService < "$work/tree.path"; echo) <(find "$work/tree" -mindepth 1 | LC_ALL=C sort) \
  || { echo "folder listing differs from find's" >&2; exit 1; }

size=$(stat -c %s "$work/ascii.txt")
echo "ROT13, ${mb} MB ASCII, whole process (best of 5)"
tq=$(best 5 sh -c "'$q' run doRotateService < '$work/ascii.txt'")
tt=$(best 5 sh -c "tr 'A-Za-z' 'N-ZA-Mn-za-m' < '$work/ascii.txt'")
echo "  quillora run doRotateService  ${tq}s  $(rate "$size" "$tq") MB/s"
echo "  tr 'A-Za-z' 'N-ZA-Mn-za-m'    ${tt}s  $(rate "$size" "$tt") MB/s   quillora/tr $(ratio "$tq" "$tt")x (target <= 1.5)"

size=$(stat -c %s "$work/latin.txt")
echo "Mac to Windows, ${mb} MB Latin text, whole process (best of 3)"
tq=$(best 3 sh -c "'$q' run doMac2WindowsService < '$work/latin.txt'")
ti=$(best 3 sh -c "iconv -f UTF-8 -t WINDOWS-1252//TRANSLIT < '$work/latin.txt' | iconv -f MACINTOSH -t UTF-8")
echo "  quillora run doMac2WindowsService  ${tq}s  $(rate "$size" "$tq") MB/s"
echo "  iconv | iconv                      ${ti}s  $(rate "$size" "$ti") MB/s   iconv/quillora $(ratio "$ti" "$tq")x (target >= 2)"

count=$(find "$work/tree" -mindepth 1 | wc -l)
echo "Folder listing, ${count} entries, whole process (best of 5)"
tq=$(best 5 sh -c "'$q' run doInsertPathService < '$work/tree.path'")
tf=$(best 5 find "$work/tree" -mindepth 1)
echo "  quillora run doInsertPathService  ${tq}s"
echo "  find PATH -mindepth 1             ${tf}s   quillora/find $(ratio "$tq" "$tf")x (target <= 1)"
