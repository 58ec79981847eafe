#!/usr/bin/env bash
# Image-gated clicking on a live screen: a full-screen window repainted with fresh noise
# as fast as the X server takes it, except a fixed 64x64 patch (the template); the
# program at 10 ms with a fixed point on the click counter, waiting off, loaded through
# `varnok --profile` and run with `varnok --toggle` for SECONDS each: the image condition
# off, the template present, the template absent (with the program's CPU); then a Python
# loop (PIL grab, OpenCV matchTemplate, a pynput click) on the same screen.
# Usage: tests/e2e/xsession.sh --size 1920x1080 -- bash bench/live_screen.sh BUILD [SECONDS]
set -u
source "$(dirname "$0")/lib.sh"
build=$1
secs=${2:-10}
out=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$out"' EXIT

"$build/bench/bench_noise_screen" 200 200 64 >"$out/noise.out" &
pids+=($!)
for _ in $(seq 100); do grep -q '^ready' "$out/noise.out" && break; sleep 0.1; done
start_counter "$build" "$out/counter.out" 1500 600 300 300
pids+=("$counter_pid")
x=$((cx + cw / 2)) y=$((cy + ch / 2))
import -window root -crop 64x64+200+200 +repage "$out/present.png"
import -window root -crop 64x64+900+100 +repage "$out/absent.png" # noise that moves on

copy_program "$build" "$out"
profile() { # NAME IMAGE_COND TEMPLATE
  printf '[Profile]\nhrs = 0\nmin = 0\nsec = 0\nms = 10\nrepeat_infinite = True\nrepeat_count = 1\n%s\n' \
    "mouse_button = Left" >"$out/app/profile_$1.ini"
  printf '%s\n' "click_type = Single" "pos_pick = True" "pos_x = $x" "pos_y = $y" "jitter = False" \
    "color_cond = False" "wait_indef = False" "image_cond = $2" "template_path = $3" \
    "anti_afk = False" "burst = 1" >>"$out/app/profile_$1.ini"
}
profile off False ""
profile present True "$out/present.png"
profile absent True "$out/absent.png"
(cd "$out" && exec ./app/varnok) 2>"$out/varnok.err" &
vpid=$!
pids+=("$vpid")
wait_for_window >/dev/null
sleep 1
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$vpid/stat"; }
presses() { grep -c '^press' "$out/counter.out" || true; }
run() { # NAME
  "$out/app/varnok" --profile "$1" >/dev/null || { echo "--profile $1 failed" >&2; exit 1; }
  for _ in $(seq 50); do xdotool search --onlyvisible --name '^Profile$' >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Profile$' | head -n1)" key Return
  sleep 0.5
  local n0 t0 frames
  n0=$(presses) t0=$(cpu_ticks)
  "$out/app/varnok" --toggle
  sleep "$secs"
  "$out/app/varnok" --toggle
  sleep 0.5
  frames=$(tail -n 3 "$out/noise.out" | awk '/^frames/ { s += $2; n++ } END { if (n) printf "%d", s / n }')
  awk -v name="$1" -v n=$(($(presses) - n0)) -v t=$(($(cpu_ticks) - t0)) -v s="$secs" -v hz="$(getconf CLK_TCK)" -v f="$frames" \
    'BEGIN { printf "varnok, %-8s %7.1f clicks/s   CPU %5.1f %% of a core   screen %s frames/s\n", name, n / s, 100 * t / hz / s, f }'
}
run off
run present
run absent
kill "$vpid"
if /usr/bin/python3 -c 'import pynput, cv2, PIL' 2>/dev/null; then
  n0=$(presses)
  /usr/bin/python3 "$(dirname "$0")/peer_live.py" "$secs" "$x" "$y" "$out/present.png"
  echo "python, present: $(awk -v n=$(($(presses) - n0)) -v s="$secs" 'BEGIN { printf "%.2f", n / s }') clicks/s reached the counter"
else
  echo "python: not measured (python3-pynput, python3-pil, python3-opencv missing)"
fi
