#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Normalisation to form C of decomposed text: ours beside uconv -x NFC and
# Python's unicodedata.normalize, with the ratios. Usage:
#   bench/compare_normalization.sh [build-dir] [megabytes of UTF-16]
#
# Target: at least 3x uconv and 2x Python. The fair comparison is in memory,
# each side timing only the normalisation of a text it holds: ours and ICU's
# transliterator (what uconv -x runs, fed line by line as uconv feeds it)
# from quillora_bench, Python inside Python. uconv's whole process (reading
# and writing UTF-8 too) is printed beside them for reference. The text is
# the benchmark's word mix (French, German, Vietnamese, Greek) in NFD.
set -euo pipefail
build=${1:-build}
mb=${2:-12}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
. "$(dirname "$0")/timing.sh"

python3 - "$work/nfd.txt" "$mb" > "$work/python.txt" <<'PY'
import random, sys, time, unicodedata
path, mb = sys.argv[1], int(sys.argv[2])
latin = ["\u00E9t\u00E9", "caf\u00E9", "na\u00EFve", "\u00FCber", "Stra\u00DFe", "gar\u00E7on", "ti\u1EBFng",
         "Vi\u1EC7t", "the", "and", "r\u00E9sum\u00E9", "\u00C5ngstr\u00F6m"]
greek = ["\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", "\u03AC\u03BD\u03B8\u03C1\u03C9\u03C0\u03BF\u03C2"]
rng = random.Random(4)
parts, n = [], 0
while n < mb * 1024 * 1024 // 2:
    w = rng.choice(greek) if rng.randrange(8) == 0 else rng.choice(latin)
    parts += [w, "\n" if rng.randrange(12) == 0 else " "]
    n += len(w) + 1
s = unicodedata.normalize("NFD", "".join(parts))
open(path, "w", encoding="utf-8").write(s)
best = None
for _ in range(3):
    start = time.perf_counter()
    unicodedata.normalize("NFC", s)
    took = time.perf_counter() - start
    best = took if best is None else min(best, took)
print(len(s.encode("utf-16-le")) / best / 1e6)
PY
python_rate=$(cat "$work/python.txt")

bytes=$(stat -c %s "$work/nfd.txt")
uconv_s=$(best 3 uconv -x NFC -f utf-8 -t utf-8 -o /dev/null "$work/nfd.txt")

ours=$("$build/bench/quillora_bench" --benchmark_filter='BM_(NormalizedStringOfNfd|IcuTransliteratorNfc|IcuNormalizer2Nfc)$' \
  --benchmark_format=csv 2>/dev/null | grep '^"BM_' | cut -d, -f1,6 | tr -d '"')
rate_of() { echo "$ours" | grep "^$1," | cut -d, -f2 | awk '{printf "%.0f", $1 / 1e6}'; }
our_rate=$(rate_of BM_NormalizedStringOfNfd)
translit_rate=$(rate_of BM_IcuTransliteratorNfc)
icu_rate=$(rate_of BM_IcuNormalizer2Nfc)

printf 'NFC of decomposed text, MB/s of UTF-16 (in memory unless said)\n'
printf '  ours (normalizedString)        %6s\n' "$our_rate"
printf '  ICU Normalizer2, whole text    %6s   (the floor of our path)\n' "$icu_rate"
printf '  ICU transliterator "NFC"       %6s   ours: %sx\n' "$translit_rate" "$(ratio "$our_rate" "$translit_rate")"
printf '  Python unicodedata.normalize   %6.0f   ours: %sx\n' "$python_rate" "$(ratio "$our_rate" "$python_rate")"
printf '  uconv -x NFC, whole process    %6s   (%s bytes of UTF-8 in %ss)\n' \
  "$(rate "$bytes" "$uconv_s")" "$bytes" "$uconv_s"
