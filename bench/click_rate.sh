#!/usr/bin/env bash
# Click rate at a 10 ms interval: the real program (started by F6), Varnok's engine alone,
# xdotool and a pynput loop, all measured by the same click counter in one private X
# session.
# Usage (inside tests/e2e/xsession.sh): click_rate.sh BUILD_DIR [SECONDS]
set -u
source "$(dirname "$0")/lib.sh"
build=$1
secs=${2:-12}
out=$(mktemp -d)
start_counter "$build" "$out/counter.out" 100 100 400 400
xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2))
sleep 0.5

measure() { # name command...
  local name=$1; shift
  local before
  before=$(grep -c '^press' "$out/counter.out")
  "$@" >/dev/null 2>&1
  sleep 0.3
  grep '^press' "$out/counter.out" | tail -n +$((before + 1)) >"$out/$name.txt"
  awk 'NR > 1 { print $5 - t } { t = $5 }' "$out/$name.txt" | sort -n >"$out/$name.gaps"
  awk -v name="$name" '
    { g[NR] = $1; sum += $1 }
    END {
      if (NR < 2) { printf "%-10s no clicks\n", name; exit }
      p50 = g[int(NR * 0.50 + 0.5)]; p99 = g[int(NR * 0.99 + 0.5)]
      printf "%-10s %6d clicks  %7.2f clicks/s  gap p50 %d ms  p99 %d ms\n", name, NR + 1, 1000 * NR / sum, p50, p99
    }' "$out/$name.gaps"
}

# The real program from its own folder, its settings file set to 10 ms: F6 starts the
# run with the pointer on the counter, F7 ends it SECONDS later.
program() {
  copy_program "$build" "$out"
  printf '[Interval]\nmilliseconds = 10\n' >"$out/app/Varnok.ini"
  "$out/app/varnok" 2>"$out/varnok.err" &
  local vpid=$!
  wait_for_window >/dev/null
  sleep 1
  xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2)) key F6
  sleep "$secs"
  xdotool key F7
  kill "$vpid"
  wait "$vpid" 2>/dev/null
}

n=$((secs * 100))
measure program program
measure engine "$build/bench/bench_click_rate" "$secs"
measure xdotool xdotool click --repeat "$n" --delay 10 1
if /usr/bin/python3 -c 'import pynput' 2>/dev/null; then
  measure pynput /usr/bin/python3 -c "
import time
from pynput.mouse import Controller, Button
m = Controller()
for _ in range($n):
    m.click(Button.left)
    time.sleep(0.01)
"
else
  echo "pynput     not installed (apt-get install python3-pynput)"
fi

# The same three again with the X server on a core of its own and everything else on the
# others: on a machine with few cores the server often runs on the sender's core, and the
# sender then waits while the server handles the click (a pass's work becomes the
# server's work).
cores=$(nproc)
if [ "$cores" -ge 2 ] && [ -n "${XVFB_PID:-}" ]; then
  last=$((cores - 1))
  others="0-$((last - 1))"
  taskset -a -p -c "$last" "$XVFB_PID" >/dev/null
  taskset -p -c "$others" $$ >/dev/null
  echo "--- X server on core $last, the rest on cores $others"
  measure program+ program
  measure engine+ "$build/bench/bench_click_rate" "$secs"
  measure xdotool+ xdotool click --repeat "$n" --delay 10 1
  taskset -a -p -c "0-$last" "$XVFB_PID" >/dev/null
  taskset -p -c "0-$last" $$ >/dev/null
fi
kill "$counter_pid"
rm -rf "$out"
