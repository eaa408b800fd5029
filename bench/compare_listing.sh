#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Shallow listings of a folder of 100,000 entries, whole process: our driver
# (bench/list_folder_main.cc) with each listing beside `ls -f DIR | wc -l`,
# with the ratios.
# Usage: bench/compare_listing.sh [build-dir] [entries]
set -euo pipefail
build=${1:-build}
count=${2:-100000}
ours="$(cd "$build" && pwd)/bench/quillora_list_folder"
source "$(dirname "$0")/timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Files, a hundred folders and a few links, as a camera or build folder holds.
python3 - "$work/folder" "$count" <<'PY'
import os, sys
root, n = sys.argv[1], int(sys.argv[2])
os.makedirs(root)
for i in range(n - 200):
    os.close(os.open(f"{root}/IMG_{i:06d}.jpg", os.O_CREAT | os.O_WRONLY, 0o644))
for i in range(100):
    os.mkdir(f"{root}/folder{i}")
for i in range(100):
    os.symlink(f"IMG_{i:06d}.jpg", f"{root}/link{i}")
PY

# The counts must agree: ls -f also lists "." and "..".
want=$(( $(ls -f "$work/folder" | wc -l) - 2 ))
got=$("$ours" contents "$work/folder")
[ "$got" = "$want" ] || { echo "contents: $got entries, ls -f: $want" >&2; exit 1; }

t_ls=$(best 7 sh -c 'ls -f "$0" | wc -l' "$work/folder")
echo "entries: $count"
echo "ls -f | wc -l:          ${t_ls}s"
for mode in contents full files folders; do
  t=$(best 7 "$ours" "$mode" "$work/folder")
  echo "$mode:$(printf '%*s' $((22 - ${#mode})) '')${t}s  ($(ratio "$t" "$t_ls")x of ls)"
done
