#!/usr/bin/env bash
# "Import" of a 500,000-action macro file (about 50 MB) in the real program: its memory
# idle and at the peak of the import (VmHWM), and the time from the file dialog's Return
# to the "Import" box.
# Usage: tests/e2e/xsession.sh -- bash bench/macro_import.sh BUILD [ACTIONS]
set -eu
build=$(cd "$1" && pwd)
actions=${2:-500000}
source "$(dirname "$0")/../tests/e2e/lib.sh" "$build/src/varnok" "$build/tests/click_counter"
file="$E2E_DIR/big.varnokmacro"
awk -v n="$actions" 'BEGIN {
  srand(1); printf "["
  for (i = 0; i < n; i++)
    printf "%s{\"type\": \"click\", \"x\": %d, \"y\": %d, \"button\": \"left\", \"delay\": %d, \"time\": %.6f}",
      (i ? ", " : ""), int(rand() * 1920), int(rand() * 1080), int(rand() * 3000), 1765000000 + i + rand()
  printf "]" }' >"$file"
start_varnok
sleep 1
idle=$(awk '/VmRSS/ { print $2 }' /proc/$VARNOK_PID/status)
xdotool mousemove --window "$VARNOK_WIN" 136 22 click 1 # the "Macros" page
sleep 0.3
xdotool mousemove --window "$VARNOK_WIN" 162 289 click 1 # Import
wait_for 10 xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1
win=$(xdotool search --onlyvisible --name '^Open$' | tail -n1)
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 5 "$file"
t0=$(date +%s.%N)
xdotool key Return
wait_for 60 xdotool search --onlyvisible --name '^Import$' >/dev/null 2>&1
t1=$(date +%s.%N)
peak=$(awk '/VmHWM/ { print $2 }' /proc/$VARNOK_PID/status)
printf 'macro import, %d actions (%d MB): idle %d MB, peak %d MB (%d MB above idle), %.1f s\n' \
  "$actions" $(($(stat -c %s "$file") >> 20)) $((idle / 1024)) $((peak / 1024)) \
  $(((peak - idle) / 1024)) "$(echo "$t1 - $t0" | bc)"
