# SPDX-License-Identifier: Apache-2.0
# Helpers of the whole-process comparisons; sourced by bench/compare_*.sh.

# Best of N runs of a command, in seconds.
best() {
  local n=$1; shift
  local b=""
  for _ in $(seq "$n"); do
    local s e t
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
# Peak resident memory of a command, in KB.
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
ratio() { echo "scale=2; $1 / $2" | bc -l; }
# Bytes over seconds, in MB/s.
rate() { echo "scale=0; $1 / $2 / 1000000" | bc -l; }

# Seconds of one run of a shell command, output discarded.
once_sh() {
  local s e
  s=$(date +%s.%N)
  sh -c "$1" >/dev/null 2>&1
  e=$(date +%s.%N)
  echo "$e - $s" | bc -l
}
median_of() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# paired_row NAME TARGET PAIRS OURS PEER: the medians of PAIRS paired
# ratios ours / peer, warm (back to back) and cold (each run after a pause
# of 3 s, as an on-demand service starts), as one line of a table.
paired_row() {
  local name=$1 target=$2 pairs=$3 ours=$4 peer=$5 warm="" cold="" a b
  once_sh "$ours" >/dev/null
  for _ in $(seq "$pairs"); do
    a=$(once_sh "$ours"); b=$(once_sh "$peer")
    warm+="$(ratio "$a" "$b")"$'\n'
  done
  for _ in $(seq "$pairs"); do
    sleep 3; a=$(once_sh "$ours")
    sleep 3; b=$(once_sh "$peer")
    cold+="$(ratio "$a" "$b")"$'\n'
  done
  printf "%-40s %-30s %6s %6s   <= %s\n" "$name" "$6" "$(median_of <<<"${warm%$'\n'}")" \
    "$(median_of <<<"${cold%$'\n'}")" "$target"
}

# realistic_inputs DIR MEGABYTES: DIR/real.txt, text that looks like real
# text (mixed line lengths, TABs, blank lines, some CR LF, a few words such
# as "Über"), and DIR/ascii.txt, the same spelt in ASCII; the same bytes on
# every run and for every row.
realistic_inputs() {
  local here
  here=$(dirname "${BASH_SOURCE[0]}")
  python3 "$here/realistic_text.py" "$1/real.txt" "$2"
  python3 "$here/realistic_text.py" "$1/ascii.txt" "$2" --ascii
}

# floor_row NAME PAIRS COMMAND FILE: COMMAND (reading FILE, output to
# /dev/null) as a multiple of `cat FILE > /dev/null`, the floor: medians of
# PAIRS paired runs, warm and cold.
floor_row() {
  local name=$1 pairs=$2 ours=$3 file=$4 warm="" cold="" a b
  once_sh "$ours > /dev/null" >/dev/null
  for _ in $(seq "$pairs"); do
    a=$(once_sh "$ours > /dev/null"); b=$(once_sh "exec cat $file > /dev/null")
    warm+="$(ratio "$a" "$b")"$'\n'
  done
  for _ in $(seq "$pairs"); do
    sleep 3; a=$(once_sh "$ours > /dev/null")
    sleep 3; b=$(once_sh "exec cat $file > /dev/null")
    cold+="$(ratio "$a" "$b")"$'\n'
  done
  printf "%-44s %6s %6s   <= %s\n" "$name" "$(median_of <<<"${warm%$'\n'}")" "$(median_of <<<"${cold%$'\n'}")" "$5"
}
