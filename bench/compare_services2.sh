#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of the second catalogue's services beside the usual
# tools: Base64 beside base64, natural order beside sort -V, ASCII beside
# iconv's transliteration, NFC beside uconv, duplicate lines beside awk and
# unwrapping beside fmt. Usage:
#   bench/compare_services2.sh [build-dir] [megabytes] [pairs]
#
# Each row runs `pairs` pairs (ours, then the peer) back to back (warm) and
# again with a 3-second pause before every run (cold, as an on-demand service
# starts), and prints the medians of the times and of the per-pair ratios
# ours / peer: below 1 means ours is faster. Where both compute the same
# result the outputs are compared first. The last columns are the peak
# resident memory of one run each, in MB. The floor is what reading and
# writing the same data costs: `cat`, and a service that leaves plain text as
# it is.
set -euo pipefail
build=${1:-build}
mb=${2:-100}
pairs=${3:-5}
only=${4:-.}
. "$(dirname "$0")/timing.sh"
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak memory" >&2; exit 1; }
q="$(cd "$build" && pwd)/cli/quillora"
export QUILLORA_RESOURCES=${QUILLORA_RESOURCES:-$(cd "$build" && pwd)/share/quillora}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8 LANGUAGE=

python3 - "$work" "$mb" <<'PY'
import base64, random, sys, unicodedata
work, mb = sys.argv[1], int(sys.argv[2])
size = mb * 1000 * 1000
rng = random.Random(18)
words = ("the harbour opens at six and first ferry leaves later than usual because of tide "
         "caf\u00e9 \u00fcber Stra\u00dfe na\u00efve fa\u00e7ade d\u00e9j\u00e0 se\u00f1or \u00e9t\u00e9 "
         "r\u00e9sum\u00e9 \u00c5ngstr\u00f6m gar\u00e7on Z\u00fcrich \u00e0 bient\u00f4t "
         "\u201cquoted\u201d \u2013 \u00bd").split()
def lines(n, make):
    out, length = [], 0
    while length < n:
        line = make()
        out.append(line); length += len(line.encode())
    return "".join(out)
# Prose with accents on one word in three.
text = lines(size, lambda: " ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + "\n")
open(f"{work}/text.txt", "w", encoding="utf-8").write(text)
# Base64 wrapped at 76 columns, as base64 writes it.
open(f"{work}/text.b64", "wb").write(base64.encodebytes(text.encode()))
open(f"{work}/nfd.txt", "w", encoding="utf-8").write(unicodedata.normalize("NFD", text))
# File names with numbers, as a folder listing gives them.
forms = ["IMG_{}.jpg", "DSC{:05d}.JPG", "Scan {} (2).pdf", "track{:02d} - Part 3.mp3", "report-v1.{}.txt",
         "photo {}.png", "Chapter {} notes.txt"]
open(f"{work}/names.txt", "w").write(lines(size, lambda: rng.choice(forms).format(rng.randrange(100000)) + "\n"))
# A log of 200,000 distinct lines, each repeated about ten times.
pool = ["{} {} {} id={}\n".format(rng.choice(words), rng.choice(words), rng.choice(words), rng.randrange(10**6))
        for _ in range(200000)]
open(f"{work}/dups.txt", "w", encoding="utf-8").write(lines(size, lambda: rng.choice(pool)))
# Mail wrapped at 72 columns in paragraphs of 2 to 8 lines.
def paragraph():
    return "".join(" ".join(rng.choice(words) for _ in range(11))[:72] + "\n"
                   for _ in range(rng.randint(2, 8))) + "\n"
open(f"{work}/mail.txt", "w", encoding="utf-8").write(lines(size, paragraph))
PY

seconds() { once_sh "$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m }'; }

# Medians of `pairs` paired runs: "ours peer ratio", warm or cold.
paired() {  # pause, ours, peer
  local pause=$1 ours=$2 peer=$3 to tp
  : > "$work/ours" ; : > "$work/peer" ; : > "$work/ratios"
  for _ in $(seq "$pairs"); do
    [ "$pause" = 0 ] || sleep "$pause"
    to=$(seconds "$ours")
    [ "$pause" = 0 ] || sleep "$pause"
    tp=$(seconds "$peer")
    echo "$to" >> "$work/ours"; echo "$tp" >> "$work/peer"
    echo "$to / $tp" | bc -l >> "$work/ratios"
  done
  echo "$(median < "$work/ours") $(median < "$work/peer") $(median < "$work/ratios")"
}

row() {  # label, input, our service, peer command, same output expected (yes/no)
  local label=$1 input=$2 service=$3 peer=$4 same=$5
  local ours="$q run $service < $input"
  echo "$label" | grep -Eq "$only" || return 0
  if [ "$same" = yes ] && ! cmp -s <(sh -c "$ours") <(sh -c "$peer < $input"); then
    echo "  $label: OUTPUT DIFFERS from $peer" >&2
    exit 1
  fi
  read -r wo wp wr <<< "$(paired 0 "$ours" "$peer < $input")"
  read -r co cp cr <<< "$(paired 3 "$ours" "$peer < $input")"
  local mo mp
  mo=$(( $(peak_kb sh -c "$ours") / 1024 ))
  mp=$(( $(peak_kb sh -c "$peer < $input") / 1024 ))
  printf '%-24s %-34s %7s %7s %6s   %7s %7s %6s   %5s %5s\n' "$label" "$peer" "$wo" "$wp" "$wr" "$co" "$cp" "$cr" "$mo" "$mp"
}

echo "${mb} MB inputs, whole process, medians of $pairs pairs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-24s %-34s %7s %7s %6s   %7s %7s %6s   %5s %5s\n' "service" "peer" "ours" "peer" "ratio" "ours" "peer" "ratio" \
  "ours" "peer"
printf '%-24s %-34s %22s   %22s   %11s\n' "" "" "warm (s)" "cold (s)" "peak (MB)"
row "encode-base64" "$work/text.txt" encode-base64 "base64 -w0" yes
row "decode-base64" "$work/text.b64" decode-base64 "base64 -d" yes
row "sort-natural-ascending" "$work/names.txt" sort-natural-ascending "sort -V" no
row "transliterate-to-ascii" "$work/text.txt" transliterate-to-ascii "iconv -f utf-8 -t ascii//TRANSLIT" no
row "normalize-nfc" "$work/nfd.txt" normalize-nfc "uconv -x NFC" yes
row "remove-duplicate-lines" "$work/dups.txt" remove-duplicate-lines "awk '!seen[\$0]++'" yes
row "unwrap-mail" "$work/mail.txt" unwrap-mail "fmt -w 1000" no
echo "floor: reading and writing the same prose (ours: remove-attachments, which leaves plain text as it is)"
row "remove-attachments" "$work/text.txt" doRemoveAttachmentsService "cat" yes
