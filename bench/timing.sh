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
