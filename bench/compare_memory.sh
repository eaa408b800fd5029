#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Peak memory over the input's size for every plain service of both
# catalogues, the whole text in one request, on a large input: ASCII and
# mixed scripts, read from a file and written to /dev/null.
#
# Usage: bench/compare_memory.sh [build-dir] [megabytes] [runs] [services...]
#   megabytes  size of each input (default 1024)
#   runs       the median of this many runs is shown (default 3)
#   services   handler names or aliases (default: every plain service)
#
# Targets: peak memory <= 3x the input for every service, sorting <= 4x.
# A line that misses its target ends in "over". The insert services are
# left out: the date and time ones read no selection, and insert-path reads
# one folder's path, so its memory follows the listing, not the input.
# decode-base64 gets Base64 of the text instead of the text.
set -euo pipefail
build=${1:-build}
mb=${2:-1024}
runs=${3:-3}
shift $(( $# < 3 ? $# : 3 ))
q="$build/cli/quillora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 LANGUAGE=
. "$(dirname "$0")/timing.sh"

python3 - "$work" "$mb" <<'PY'
import base64, random, sys
work, mb = sys.argv[1], int(sys.argv[2])
size = mb * 1024 * 1024
rng = random.Random(17)
ascii_words = ('the quick brown fox jumps over "lazy" dog. again and alpha beta gamma delta '
               "epsilon > quoted 'word' www.example.com Mail").split()
words = ascii_words + "café über straße Καλημέρα привет 你好世界 日本語 😀 ﬁne".split()
def lines(vocabulary):
    out = []
    for i in range(4096):
        text = " ".join(rng.choice(vocabulary) for _ in range(rng.randint(3, 14)))
        lead = "\t" if i % 5 == 0 else "    " if i % 7 == 0 else ""
        out.append(lead + text + ("  " if i % 3 == 0 else "") + ("\r\n" if i % 11 == 0 else "\n"))
        if i % 9 == 0: out.append("\n")
    return [l.encode() for l in out]
for name, vocabulary in (("ascii", ascii_words), ("mixed", words)):
    block = b"".join(lines(vocabulary))
    with open(f"{work}/{name}.txt", "wb") as f:
        written = 0
        while written < size:
            piece = block[: size - written]
            if len(piece) < len(block):
                piece = piece[: piece.rfind(b"\n") + 1] or b"x\n"  # whole lines: no sequence is cut
            f.write(piece)
            written += len(piece)
    # Base64 of the text, wrapped at 76, as large as the text itself.
    with open(f"{work}/{name}.txt", "rb") as f:
        encoded = base64.encodebytes(f.read(size * 3 // 4 // 57 * 57))
    with open(f"{work}/{name}.b64", "wb") as f:
        f.write(encoded)
PY

if [ $# -gt 0 ]; then
  services=("$@")
else
  mapfile -t services < <("$q" list --json | python3 -c '
import json, sys
for e in json.load(sys.stdin):
    if not e["handler"].startswith("doInsert"): print(e["handler"])')
fi

# The median peak of `runs` runs, in KB; "failed" when a run fails.
median_peak() {
  local input=$1 service=$2
  local all=() out
  for _ in $(seq "$runs"); do
    if ! out=$(/usr/bin/time -f %M "$q" run "$service" --in "$input" --out /dev/null 2>&1 >/dev/null </dev/null); then
      echo failed
      return
    fi
    all+=("$(tail -1 <<<"$out")")
  done
  printf '%s\n' "${all[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

echo "Peak memory / input size, ${mb} MiB inputs, median of ${runs}; load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %8s %8s %7s\n' service ascii mixed target
for s in "${services[@]}"; do
  target=3
  case $s in *Sort*|sort-*) target=4 ;; esac
  line=$(printf '%-44s' "$s")
  over=""
  for kind in ascii mixed; do
    input=$work/$kind.txt
    case $s in *DecodeBase64*|decode-base64) input=$work/$kind.b64 ;; esac
    kb=$(median_peak "$input" "$s")
    if [ "$kb" = failed ]; then
      line+=$(printf ' %8s' failed)
      over=" over"
      continue
    fi
    r=$(ratio "$((kb * 1024))" "$(stat -c %s "$input")")
    line+=$(printf ' %7sx' "$r")
    if [ "$(echo "$r > $target" | bc -l)" = 1 ]; then over=" over"; fi
  done
  printf '%s %6sx%s\n' "$line" "$target" "$over"
done
