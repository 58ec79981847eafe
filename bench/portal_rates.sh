#!/usr/bin/env bash
# In a GNOME or KDE Plasma session (headless, through the desktop's portal): the real
# program's click rate at a 10 ms interval (fixed point, jitter off) and, on GNOME, the
# same with the image condition and its template on the screen, each counted by the
# Wayland counter over SECONDS; every press the program counts must arrive.
# Usage (inside tests/e2e/portalsession.sh [--kde]): portal_rates.sh BUILD_DIR [SECONDS]
set -u
build=$1
secs=${2:-10}
source "$(dirname "$0")/../tests/e2e/wait_for.sh"
source "$(dirname "$0")/lib.sh"
bin=$SESSION_WORK/bin
mkdir -p "$bin"
cp "$build/src/varnok" "$build"/src/libvarnok_*.so "$bin/"
out=$SESSION_WORK/counter.out
convert -size 64x64 xc: +noise Random -depth 8 "$SESSION_WORK/picture.ppm"
convert "$SESSION_WORK/picture.ppm" "$SESSION_WORK/template.png"
printf '[Profile]\njitter = False\nms = 10\npos_pick = True\npos_x = 1000\npos_y = 300\n' >"$bin/profile_plain.ini"
cp "$bin/profile_plain.ini" "$bin/profile_image.ini"
printf 'image_cond = True\ntemplate_path = %s\n' "$SESSION_WORK/template.png" >>"$bin/profile_image.ini"
"$build/tests/wl_counter" --color 20c040 --picture "$SESSION_WORK/picture.ppm" 1100 600 >>"$out" 2>&1 &
counter=$!
wait_for 10 grep -q '^ready' "$out"
"$bin/varnok" 2>"$SESSION_WORK/varnok.err" &
[ "$SESSION_DESKTOP" = gnome ] && /usr/bin/python3 "$(dirname "$0")/../tests/e2e/portal_consent.py" share 60
varnok() { "$bin/varnok" "$@"; }
wait_for 20 varnok --status >/dev/null 2>&1
status_is() { varnok --status 2>/dev/null | grep -q "^Status: $1"; }
profiles=plain
[ "$SESSION_DESKTOP" = gnome ] && profiles="plain image"
for p in $profiles; do
  varnok --profile $p >/dev/null
  # The pointer taken to the point first: the compositor finds the window under a moved
  # pointer only a moment later.
  varnok --toggle >/dev/null; sleep 0.5; varnok --toggle >/dev/null
  wait_for 5 status_is Stopped
  sleep 0.5
  : >"$out"
  varnok --toggle >/dev/null
  sleep "$secs"
  varnok --toggle >/dev/null
  wait_for 5 status_is Stopped
  sleep 0.5
  press_rate "$SESSION_DESKTOP, $p at 10 ms" "$out" "$(varnok --status | awk '{ print $3 }')"
done
varnok --quit >/dev/null
kill $counter
