#!/usr/bin/env bash
# A run started with the start button clicks the counter about every 100 ms, with the
# cursor drifting at most 3 px per click; the pause button, pressed from the keyboard,
# stops the clicks and pressed again resumes them.
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_counter 700 200 400 400
start_varnok

start_run_over_counter
wait_for 30 presses_above 25 || fail "expected more than 25 clicks, got $(press_count)"
snapshot="$E2E_DIR/run.txt"
grep '^press' "$COUNTER_OUT" >"$snapshot"
n=$(wc -l <"$snapshot")

awk '
  $2 != 1 { print "not a left click: " $0; bad = 1 }
  NR > 1 {
    dx = $3 - px; dy = $4 - py; if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
    if (dx > 3 || dy > 3) { print "cursor moved more than 3 px: " prev " -> " $0; bad = 1 }
  }
  { px = $3; py = $4; prev = $0 }
  END { exit bad }' "$snapshot" || fail "click pattern"
awk 'NR > 1 { print $5 - pt } { pt = $5 }' "$snapshot" | sort -n >"$E2E_DIR/gaps.txt"
median=$(awk '{ g[NR] = $1 } END { print g[int((NR + 1) / 2)] }' "$E2E_DIR/gaps.txt")
echo "clicks $n, median gap $median ms"
# The interval is a sleep after each click: gaps are never much below 100 ms; a busy
# machine may stretch them, so the upper bound is generous.
[ "$median" -ge 95 ] && [ "$median" -le 250 ] || fail "median gap $median ms is out of 95..250 ms"

# Keyboard: the focus is on the start button after its click; Tab reaches the pause
# button and the space bar presses it. The pointer stays on the counter.
xdotool key Tab space
sleep 0.5
paused_at=$(press_count)
no_presses_for 1.5 || fail "clicks went on while paused"
xdotool key space
wait_for 5 presses_above $((paused_at + 5)) || fail "clicks did not resume"
echo "ok: clicks, drift, pause and resume"
