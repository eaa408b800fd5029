#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Start-up of the quillora program beside tr, whole process: `quillora
# --version` against `tr --version`, and a 1 KB request (`quillora run upper`)
# against `tr a-z A-Z`. Each warm (back to back) and cold (after a pause of
# 3 seconds, as an on-demand service starts), best and median, with the
# ratios; then the peak memory of the request.
#
#   bench/compare_startup.sh [build-dir] [runs] [cold-runs]     default: build 50 50
#
# hyperfine (scripts/setup installs it) times the runs and takes the shell's
# own start out of the runs that read a file; without it the runs are timed
# here, shell included, which brings the ratios closer to 1.
set -euo pipefail
build=${1:-build}
runs=${2:-50}
cold=${3:-50}
q="$(cd "$build/cli" && pwd)/quillora"
[ -x "$q" ] || { echo "no $q: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1 KB of ordinary lines, lower and upper case, the last one cut short.
python3 - "$work/1k.txt" <<'PY'
import sys
line = "The quick brown fox jumps over the lazy dog, 42 times; Again!\n"
open(sys.argv[1], "w").write((line * 20)[:1024])
PY

# Prints "BEST MEDIAN" in milliseconds for each command, one line each.
# $1: runs, $2: command before each run ("" for none), the rest: commands.
timings() {
  local n=$1 prepare=$2; shift 2
  if command -v hyperfine >/dev/null; then
    local args=(--runs "$n" --export-json "$work/t.json" --style none)
    if [ -n "$prepare" ]; then args+=(--prepare "$prepare"); else args+=(--warmup 5); fi
    hyperfine "${args[@]}" "$@" >/dev/null 2>&1
    python3 - "$work/t.json" <<'PY'
import json, statistics, sys
for r in json.load(open(sys.argv[1]))["results"]:
    t = r["times"]
    print("%.3f %.3f" % (min(t) * 1e3, statistics.median(t) * 1e3))
PY
  else
    local c
    for c in "$@"; do
      local i times=()
      for ((i = 0; i < n; i++)); do
        [ -n "$prepare" ] && bash -c "$prepare"
        local s=$EPOCHREALTIME
        bash -c "$c" >/dev/null 2>&1
        local e=$EPOCHREALTIME
        times+=("$(echo "($e - $s) * 1000" | bc -l)")
      done
      printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END {
        m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.3f %.3f\n", t[1], m }'
    done
  fi
}

ratio() { echo "scale=2; $1 / $2" | bc -l; }

# $1: title, $2: target ratio, $3: quillora's command, $4: the peer's.
compare() {
  local title=$1 target=$2 mine=$3 peer=$4
  echo "$title"
  for mode in warm cold; do
    local n=$runs prepare=""
    if [ "$mode" = cold ]; then n=$cold; prepare="sleep 3"; fi
    local out
    out=$(timings "$n" "$prepare" "$mine" "$peer")
    local qb qm pb pm
    read -r qb qm <<<"$(sed -n 1p <<<"$out")"
    read -r pb pm <<<"$(sed -n 2p <<<"$out")"
    printf '  %-4s best of %-3s quillora %7.3f ms, peer %7.3f ms: %sx   median %7.3f ms / %7.3f ms: %sx   (target <= %s)\n' \
      "$mode" "$n" "$qb" "$pb" "$(ratio "$qb" "$pb")" "$qm" "$pm" "$(ratio "$qm" "$pm")" "$target"
  done
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
compare "quillora --version / tr --version" 2 "$q --version" "tr --version"
compare "1 KB request: quillora run upper / tr a-z A-Z" 2 "$q run upper < $work/1k.txt" "tr a-z A-Z < $work/1k.txt"

mine=$(/usr/bin/time -f %M "$q" run upper <"$work/1k.txt" 2>&1 >/dev/null | tail -1)
peer=$(/usr/bin/time -f %M tr a-z A-Z <"$work/1k.txt" 2>&1 >/dev/null | tail -1)
echo "peak memory of the 1 KB request: quillora ${mine} KB, tr ${peer} KB: $(ratio "$mine" "$peer")x"
