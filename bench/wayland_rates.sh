#!/usr/bin/env bash
# On a Wayland compositor (headless sway): the real program's click rate at a 10 ms
# interval (fixed point, jitter off), the same with the image condition and its template
# on the screen, each counted by the Wayland counter over SECONDS; then the capture times.
# Usage (inside tests/e2e/swaysession.sh --size 1920x1080): wayland_rates.sh BUILD_DIR [SECONDS]
set -u
build=$1
secs=${2:-10}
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

rate() { # NAME
  awk '/^press/ { if (n) print $5 - t; t = $5; n++ }' "$COUNTER_OUT" | sort -n >"$E2E_DIR/gaps"
  awk -v name="$1" '{ g[NR] = $1; sum += $1 }
    END {
      if (NR < 1) { printf "%-28s no clicks\n", name; exit }
      printf "%-28s %6d clicks  %7.2f clicks/s  gap p50 %d ms  p99 %d ms\n", name, NR + 1,
        1000 * NR / sum, g[int(NR * 0.50 + 0.5)], g[int(NR * 0.99 + 0.5)]
    }' "$E2E_DIR/gaps"
}
for p in plain image; do
  use_profile $p
  : >"$COUNTER_OUT"
  varnok --toggle >/dev/null
  sleep "$secs"
  varnok --toggle >/dev/null
  wait_for 5 status_is Stopped
  sleep 0.3
  rate "$p at 10 ms"
done
varnok --quit >/dev/null
$AS_SWAY_USER "$WL_BIN/bench_wl_capture" 50
