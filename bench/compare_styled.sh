#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Styled text in bounded memory, whole process.
#  1. Peak memory (max RSS) of every service that keeps styles, on an RTF of
#     about 20 MB whose style runs are a few characters long, as a multiple
#     of the RTF's size (target: at most 10).
#  2. Time per MB of `run upper` on RTFs of 10, 50 and 100 MB with 10,000
#     style runs per MB (1 million at 100 MB): flat when runs cost the same
#     wherever they are.
# Figures are medians of several runs; the machine's load is printed first.
# Usage: bench/compare_styled.sh [build-dir] [repeats]
set -euo pipefail
build=${1:-build}
repeats=${2:-3}
q="$build/cli/quillora"
[ -x "$q" ] || { echo "no $q: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak memory" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# gen FILE MB CHARS_PER_RUN: styles cycle through bold, italic, sizes, two
# fonts and three colours, so a document holds a few dozen distinct ones;
# a paragraph ends every 12 runs and one run in 97 is a link.
gen() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, mb, per_run = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
words = "the harbour master counts boats that come in with tide one by and writes each name ledger".split()
target = int(mb * 1_000_000)
with open(path, "w") as f:
    f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\froman Times;}}\n"
            "{\\colortbl;\\red200\\green20\\blue20;\\red20\\green20\\blue200;}\n")
    size, i, w = 0, 0, 0
    while size < target:
        text = []
        n = 0
        while n < per_run:
            word = words[w % len(words)] + " "
            w += 1
            text.append(word)
            n += len(word)
        text = "".join(text)[:per_run]
        fmt = "\\f%d\\fs%d\\b%s\\i%s\\cf%d " % (i % 7 == 3, 20 + 2 * (i % 5), "" if i % 3 == 1 else "0",
                                             "" if i % 4 == 2 else "0", i % 3)
        if i % 97 == 50:
            piece = '{\\field{\\*\\fldinst{HYPERLINK "https://example.com/l?e=%d"}}{\\fldrslt %s%s}}' % (i % 1000, fmt, text)
        else:
            piece = fmt + text
        if i % 12 == 11:
            piece += "\\par\n"
        f.write(piece)
        size += len(piece)
        i += 1
    f.write("}\n")
PY
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# measure OUT_PREFIX ARGS...: median peak KiB and median seconds of the command.
measure() {
  local prefix=$1; shift
  local kib=() secs=() k s
  for _ in $(seq "$repeats"); do
    local t0=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { echo "failed: $* ($(head -c 300 "$work/err"))" >&2; return 1; }
    s=$(echo "$EPOCHREALTIME - $t0" | bc -l)
    read -r k <"$work/time"
    kib+=("$k"); secs+=("$s")
  done
  printf '%s\n' "${kib[@]}" | median >"$prefix.kib"
  printf '%s\n' "${secs[@]}" | median >"$prefix.sec"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo

gen "$work/dense.rtf" 20 6
rtf_bytes=$(stat -c %s "$work/dense.rtf")
printf 'Peak memory on a %.1f MB RTF of dense style runs (target: at most 10x)\n' "$(echo "$rtf_bytes / 1000000" | bc -l)"
printf '%-38s %12s %8s %8s\n' service "peak (MB)" "x RTF" "s"
worst=0
# Every service whose result on styled text is styled text again.
services=$("$q" list | awk 'NF >= 2 && $1 ~ /^[a-z0-9-]+$/ {print $1}')
for s in $services; do
  case $s in
    insert-*|statistics|encode-base64|decode-base64|convert-html|transliterate-to-ascii) continue ;;
  esac
  measure "$work/m" "$q" run "$s" --type rtf --out-type rtf --in "$work/dense.rtf" --out "$work/out.rtf" || continue
  kib=$(cat "$work/m.kib"); sec=$(cat "$work/m.sec")
  ratio=$(echo "$kib * 1024 / $rtf_bytes" | bc -l)
  printf '%-38s %12.1f %8.2f %8.3f\n' "$s" "$(echo "$kib / 1024" | bc -l)" "$ratio" "$sec"
  if [ "$(echo "$ratio > $worst" | bc -l)" = 1 ]; then worst=$ratio; fi
done
printf 'worst: %.2fx the RTF\n\n' "$worst"

echo "run upper, 10,000 style runs per MB"
printf '%-8s %10s %10s %10s %10s %8s\n' MB runs "s" "s/MB" "peak (MB)" "x RTF"
for mb in 10 50 100; do
  gen "$work/s$mb.rtf" "$mb" 80
  bytes=$(stat -c %s "$work/s$mb.rtf")
  runs=$(grep -o '\\cf[0-9]' "$work/s$mb.rtf" | wc -l)
  measure "$work/u" "$q" run upper --type rtf --out-type rtf --in "$work/s$mb.rtf" --out "$work/out.rtf"
  kib=$(cat "$work/u.kib"); sec=$(cat "$work/u.sec")
  printf '%-8s %10s %10.3f %10.4f %10.1f %8.2f\n' "$mb" "$runs" "$sec" "$(echo "$sec * 1000000 / $bytes" | bc -l)" \
    "$(echo "$kib / 1024" | bc -l)" "$(echo "$kib * 1024 / $bytes" | bc -l)"
  rm -f "$work/s$mb.rtf" "$work/out.rtf"
done
