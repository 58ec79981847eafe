#!/usr/bin/env bash
# Time from a global key press to the first click reaching the counter: Varnok's F6
# against a pynput keyboard listener that clicks with pynput's mouse controller. Both are
# read from the X server's timestamps seen by the focused click counter (1 ms resolution).
# Usage (inside tests/e2e/xsession.sh): hotkey_latency.sh BUILD_DIR [PRESSES]
set -u
source "$(dirname "$0")/lib.sh"
build=$1
presses=${2:-50}
out=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; [ -n "${KEEP:-}" ] || rm -rf "$out"' EXIT

start_counter "$build" "$out/counter.out" 600 100 400 400 --focus
pids+=("$counter_pid")
win=$(xdotool search --name '^varnok-click-counter$' | head -n1)

latencies() { # NAME: key-to-first-press gaps of the F6 presses that started a run
  awk -v name="$1" '
    /^key F6 / { if (!armed) { armed = 1; t = $3 } else { armed = 0 } ; next }
    /^press/ && armed && t { print $5 - t; t = 0 }' "$out/counter.out" | sort -n >"$out/$1.lat"
  awk -v name="$1" '{ v[NR] = $1 } END {
    if (NR == 0) { printf "%-8s no samples\n", name; exit }
    printf "%-8s %3d presses  median %d ms  p99 %d ms  max %d ms\n", name, NR,
      v[int((NR + 1) / 2)], v[int(NR * 0.99 + 0.5) < 1 ? 1 : int(NR * 0.99 + 0.5)], v[NR] }' "$out/$1.lat"
}

run_presses() {
  xdotool windowactivate --sync "$win" 2>/dev/null
  xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2))
  sleep 0.5
  for _ in $(seq "$presses"); do
    xdotool key F6      # starts a run: the first click follows
    sleep 0.25
    xdotool key F6      # stops it
    sleep 0.3
  done
}

# Varnok, from its own folder.
copy_program "$build" "$out"
(cd "$out" && exec ./app/varnok) 2>/dev/null &
pids+=($!)
wait_for_window >/dev/null
sleep 0.5
: >"$out/counter.tail"
start=$(wc -l <"$out/counter.out")
run_presses
kill "${pids[-1]}"
sleep 0.3
tail -n +$((start + 1)) "$out/counter.out" >"$out/varnok.part"
cp "$out/varnok.part" "$out/counter.out.v"

# pynput: a listener that clicks once per F6 press (the shortest path such a tool has).
if /usr/bin/python3 -c 'import pynput' 2>/dev/null; then
  /usr/bin/python3 -c "
from pynput import keyboard, mouse
m = mouse.Controller()
def on_press(key):
    if key == keyboard.Key.f6:
        m.click(mouse.Button.left)
with keyboard.Listener(on_press=on_press) as l:
    l.join()
" &
  pids+=($!)
  sleep 1.5
  start=$(wc -l <"$out/counter.out")
  run_presses
  tail -n +$((start + 1)) "$out/counter.out" >"$out/pynput.part"
fi

cp "$out/varnok.part" "$out/counter.out"; latencies varnok
if [ -f "$out/pynput.part" ]; then
  # pynput clicks on every F6: treat every press as arming.
  awk '/^key F6 / { t = $3; next } /^press/ && t { print $5 - t; t = 0 }' "$out/pynput.part" | sort -n >"$out/pynput.lat"
  awk '{ v[NR] = $1 } END { printf "%-8s %3d presses  median %d ms  p99 %d ms  max %d ms\n", "pynput", NR, v[int((NR + 1) / 2)], v[int(NR * 0.99 + 0.5)], v[NR] }' "$out/pynput.lat"
else
  echo "pynput   not installed (apt-get install python3-pynput)"
fi
