#!/usr/bin/env bash
# On a Wayland compositor (headless sway): the real program's click rate at a 10 ms
# interval (fixed point, jitter off), the same with the image condition and its template
# on the screen, each counted by the Wayland counter over SECONDS; then the capture times.
# Usage (inside tests/e2e/swaysession.sh --size 1920x1080): wayland_rates.sh BUILD_DIR [SECONDS]
set -u
build=$1
secs=${2:-10}
# The shared helpers first: the Wayland test helpers' start_counter replaces the X11 one.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../tests/e2e/wl_lib.sh" "$build/src/varnok" "$build/tests/wl_counter"
cp "$build/bench/bench_wl_capture" "$WL_BIN/" && chmod a+rx "$WL_BIN/bench_wl_capture"

convert -size 64x64 xc: +noise Random -depth 8 "$E2E_DIR/picture.ppm"
convert "$E2E_DIR/picture.ppm" "$E2E_DIR/template.png"
chmod 644 "$E2E_DIR"/*.p?m "$E2E_DIR"/*.png
write_profile plain jitter=False ms=10 pos_pick=True pos_x=300 pos_y=200
write_profile image jitter=False ms=10 pos_pick=True pos_x=300 pos_y=200 image_cond=True \
  "template_path=$E2E_DIR/template.png"
start_varnok
start_counter --color 20c040 --picture "$E2E_DIR/picture.ppm" 1200 700

for p in plain image; do
  use_profile $p
  : >"$COUNTER_OUT"
  varnok --toggle >/dev/null
  sleep "$secs"
  varnok --toggle >/dev/null
  wait_for 5 status_is Stopped
  sleep 0.3
  press_rate "$p at 10 ms" "$COUNTER_OUT"
done
varnok --quit >/dev/null
$AS_SWAY_USER "$WL_BIN/bench_wl_capture" 50
