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
# What the shortcuts of install-desktop run: the desktop program itself.
qd="$build/cli/quillora-desktop"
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

# The same 1 KB under a headless sway (as the unprivileged user "nobody" when
# run as root: sway refuses root), warm, beside the pipeline a Wayland user
# would otherwise bind to a key.
for p in sway wl-copy wl-paste; do
  command -v "$p" >/dev/null || { echo "  (Wayland rows skipped: $p is not installed)"; exit 0; }
done
wl="$work/wayland"
mkdir -p "$wl"
chmod 700 "$wl"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$wl"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
printf 'xwayland disable\noutput HEADLESS-1 resolution 800x600\n' > "$work/sway.conf"
"${as_user[@]}" env XDG_RUNTIME_DIR="$wl" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/sway.conf" >/dev/null 2>&1 &
swaypid=$!
trap 'kill "$swaypid" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 200); do [ -S "$wl/wayland-1" ] || [ -S "$wl/wayland-0" ] && break; sleep 0.05; done
socket=$(ls "$wl" | grep -E '^wayland-[0-9]+$' | head -1)
[ -n "$socket" ] || { echo "compare_menu: sway did not start" >&2; exit 1; }
# An absolute socket path reaches sway's folder from this user too.
export WAYLAND_DISPLAY="$wl/$socket" DISPLAY=
wl-copy --primary < "$work/small.txt" 2>/dev/null
"$q" menu doUpperService  # starts the provider: the rows are warm
menu_wl=() direct_wl=() pipe_wl=()
for _ in $(seq "$runs"); do
  s=$(now); "$q" menu doUpperService; e=$(now)
  menu_wl+=("$(echo "$e - $s" | bc -l)")
  s=$(now); "$qd" menu doUpperService; e=$(now)
  direct_wl+=("$(echo "$e - $s" | bc -l)")
  s=$(now); wl-paste --primary --no-newline | "$q" run doUpperService | wl-copy 2>/dev/null; e=$(now)
  pipe_wl+=("$(echo "$e - $s" | bc -l)")
done
[ "$(wl-paste --no-newline)" = "$(tr a-z A-Z < "$work/small.txt")" ] || { echo "compare_menu: wrong Wayland result" >&2; exit 1; }
mm=$(median "${menu_wl[@]}") md=$(median "${direct_wl[@]}") mp=$(median "${pipe_wl[@]}")
echo "  Wayland (headless sway), warm:"
echo "  quillora menu                      $(summary "${menu_wl[@]}")"
echo "  quillora-desktop menu (shortcuts)  $(summary "${direct_wl[@]}")"
echo "  wl-paste | quillora run | wl-copy  $(summary "${pipe_wl[@]}")"
echo "  menu / pipeline (medians)          $(echo "scale=2; $mm / $mp" | bc -l)x"
echo "  shortcut / pipeline (medians)      $(echo "scale=2; $md / $mp" | bc -l)x (target <= 1)"
