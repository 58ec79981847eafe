#!/usr/bin/env bash
# Values typed into the page decide the run: a repeat count of 5 ends the run after
# exactly 5 clicks, an interval of 250 ms spaces them about 250 ms apart, and "Pick
# location" puts every click at the typed point (within the 3 px jitter).
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_counter 700 200 400 400
start_varnok

type_into 360 82 250          # milliseconds
click_in_window 289 161       # "Repeat"
type_into 384 161 5           # times
click_in_window 178 291       # "Pick location"
type_into 422 290 $COUNTER_MID_X
type_into 494 290 $COUNTER_MID_Y

click_in_window $BTN_START_X $BTN_ROW_Y
wait_for 30 presses_above 4 || fail "expected 5 clicks, got $(press_count)"
no_presses_for 1.5 || fail "clicks went on after the repeat count"
n=$(press_count)
[ "$n" -eq 5 ] || fail "expected exactly 5 clicks, got $n"
# Each gap is a 250 ms sleep after a click: never much shorter (a press that reached the
# server late makes the next gap look a little short); a busy machine may stretch one, so
# only the median has an upper bound, a generous one.
awk '/^press/ { if (t) print $5 - t; t = $5 }' "$COUNTER_OUT" | sort -n >"$E2E_DIR/gaps.txt"
[ "$(head -n1 "$E2E_DIR/gaps.txt")" -ge 200 ] || fail "a gap below 200 ms: $(tr '\n' ' ' <"$E2E_DIR/gaps.txt")"
[ "$(sed -n 3p "$E2E_DIR/gaps.txt")" -le 500 ] || fail "gaps far above 250 ms: $(tr '\n' ' ' <"$E2E_DIR/gaps.txt")"
awk -v x=$COUNTER_MID_X -v y=$COUNTER_MID_Y '/^press/ {
  dx = $3 - x; dy = $4 - y; if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
  if (dx > 3 || dy > 3) { print "click away from the picked point: " $0; bad = 1 } }
  END { exit bad }' "$COUNTER_OUT" || fail "fixed point"
echo "ok: 5 clicks about 250 ms apart at the picked point"
