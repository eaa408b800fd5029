#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A 1 KB selection through `quillora menu`, cold (the bus activates the
# provider) and warm (the provider is running), beside `quillora run` on the
# same text. Starts its own Xvfb and session bus; the desktop's own are not
# touched. Usage: bench/compare_menu.sh [build-dir] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
q="$build/cli/quillora"
for p in Xvfb dbus-daemon dbus-send xclip bc; do
  command -v "$p" >/dev/null || { echo "compare_menu: $p is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work/share/dbus-1/services" "$work/config"
exec 3> "$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 640x480x24 >/dev/null 2>&1 &
xpid=$!
exec 3>&-
cleanup() {
  [ -n "${buspid:-}" ] && kill "$buspid" 2>/dev/null || true
  kill "$xpid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
export XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config" QUILLORA_DIALOG=terminal WAYLAND_DISPLAY=
export QUILLORA_RESOURCES="${QUILLORA_RESOURCES:-$build/share/quillora}"
cat > "$work/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/share/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=4 4> "$work/address" 2>/dev/null &
buspid=$!
for _ in $(seq 100); do [ -s "$work/address" ] && break; sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/address")
"$q" install-desktop >/dev/null

python3 -c "import sys; sys.stdout.write(('The quick brown fox jumps over the lazy dog. ' * 30)[:1024])" > "$work/small.txt"
xclip -selection primary -i < "$work/small.txt" >/dev/null 2>&1

provider() {
  dbus-send --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.quillora.Quillora 2>/dev/null | awk '/uint32/ {print $2}' || true
}
stop_provider() {
  local pid
  pid=$(provider)
  [ -z "$pid" ] && return 0
  kill "$pid"
  while [ -n "$(provider)" ]; do sleep 0.01; done
}
now() { date +%s.%N; }
# Best and median of the timings given, in milliseconds.
summary() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {printf "best %.1f ms, median %.1f ms", a[1]*1000, a[int((NR+1)/2)]*1000}'; }

cold=() warm=() local_run=()
for _ in $(seq "$runs"); do
  stop_provider
  s=$(now); "$q" menu doUpperService; e=$(now)
  cold+=("$(echo "$e - $s" | bc -l)")
  s=$(now); "$q" menu doUpperService; e=$(now)
  warm+=("$(echo "$e - $s" | bc -l)")
  s=$(now); "$q" run doUpperService < "$work/small.txt" >/dev/null; e=$(now)
  local_run+=("$(echo "$e - $s" | bc -l)")
done
[ "$(xclip -o -selection clipboard)" = "$(tr a-z A-Z < "$work/small.txt")" ] || { echo "compare_menu: wrong result" >&2; exit 1; }

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mc=$(median "${cold[@]}") mw=$(median "${warm[@]}")
echo "1 KB selection, $runs runs each"
echo "  quillora menu, cold (activation)   $(summary "${cold[@]}")"
echo "  quillora menu, warm (running)      $(summary "${warm[@]}")"
echo "  quillora run                       $(summary "${local_run[@]}")"
echo "  cold / warm (medians)              $(echo "scale=2; $mc / $mw" | bc -l)x (target >= 5)"
