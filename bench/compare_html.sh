#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process timings of the HTML import beside LibreOffice's text export,
# on benchmark pages of 1, 5 and 10 MB (bench/html_pages.h), with ratios, the
# time per MB at each size (the same figure at every size means linear), and
# a check that both give the same text up to white space.
#
#   bench/compare_html.sh [build-dir]
#
# Every time is the best of a few runs (the machine may be shared).
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
tool="$build/bench/quillora_html_text"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/timing.sh"
command -v soffice >/dev/null || { echo "compare_html: soffice is not installed" >&2; exit 1; }

# LibreOffice keeps a profile of its own here; the first run makes it.
lo=(soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to "txt:Text (encoded):UTF8"
    --outdir "$work/lo")
"$tool" --page 1 > "$work/warm.html"
"${lo[@]}" "$work/warm.html" >/dev/null 2>&1

words() { python3 -c 'import sys; print(" ".join(open(sys.argv[1], encoding="utf-8-sig").read().split()))' "$1"; }

printf '%-6s %12s %12s %8s %12s %12s\n' size quillora soffice ratio "q s/MB" "lo s/MB"
for mb in 1 5 10; do
  page="$work/page-$mb.html"
  "$tool" --page "$mb" > "$page"
  q=$(best 3 "$tool" "$page")
  s=$(best 2 "${lo[@]}" "$page")
  "$tool" "$page" > "$work/ours-$mb.txt"
  if [ "$(words "$work/ours-$mb.txt")" != "$(words "$work/lo/page-$mb.txt")" ]; then
    echo "compare_html: the texts differ at $mb MB" >&2
  fi
  printf '%-6s %12.3f %12.3f %8s %12.4f %12.4f\n' "${mb}MB" "$q" "$s" "$(ratio "$s" "$q")" \
    "$(echo "$q / $mb" | bc -l)" "$(echo "$s / $mb" | bc -l)"
done
