#!/usr/bin/env bash
# Hotkeys answer whatever else happens on the desktop: while another client holds a
# keyboard grab (an open menu, a game) F6 starts and F7 stops a run; two presses sent
# with no delay between them are both dispatched, so "F6 F6" and "F6 F7" leave no run.
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_varnok
start_focused_counter

no_run_left() { # WHAT: no click arrives once things have settled
  sleep 0.5
  no_presses_for 1 || fail "$1 left a run going"
}

for round in 1 2 3 4 5; do
  xdotool key --delay 0 F6 F6
  no_run_left "F6 F6 (round $round)"
  xdotool key --delay 0 F6 F7
  no_run_left "F6 F7 (round $round)"
done

# A second client of ours grabs the keyboard for the rest of the test.
GRAB_OUT="$E2E_DIR/grab.out"
"$COUNTER_BIN" 20 20 100 100 --grab-keyboard >"$GRAB_OUT" 2>&1 &
E2E_PIDS+=("$!")
wait_for 10 grep -q '^grabbed' "$GRAB_OUT" || fail "the grabbing client got no grab"
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
for round in 1 2 3 4 5; do
  key_starts F6 "F6 under a keyboard grab (round $round)"
  key_stops F7 "F7 under a keyboard grab (round $round)"
done
grep -q '^key F6 ' "$GRAB_OUT" || fail "the grab did not hold: the grabbing client saw no key"
echo "ok: hotkeys under a keyboard grab and quick double presses"
