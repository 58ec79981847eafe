#!/usr/bin/env bash
# Runs at the edges: a fixed point far beyond the screen clicks at the screen's edge (not
# wrapped around); a burst typed as 300 ends soon after F7 instead of clicking on while
# the status says "Stopped"; a burst of 5 stopped in its middle still makes its 5 clicks.
source "$(dirname "$0")/lib.sh" "$1" "$2"

SCREEN_W=$(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1] }')
start_varnok
start_counter $((SCREEN_W - 200)) 300 200 300 --focus

# 1. X = 99999 with "Pick location": every click lands on the last column.
click_in_window 289 161       # "Repeat"
type_into 384 161 3           # times
click_in_window 178 291       # "Pick location"
type_into 422 290 99999
type_into 494 290 $COUNTER_MID_Y
click_in_window $BTN_START_X $BTN_ROW_Y
wait_for 10 presses_above 2 || fail "expected 3 clicks at the right edge, got $(press_count)"
no_presses_for 1 || fail "more than 3 clicks"
bad=$(awk -v x=$((SCREEN_W - 1)) '/^press/ && $3 != x' "$COUNTER_OUT")
[ -z "$bad" ] || fail "clicks away from the right edge (x $((SCREEN_W - 1))): $bad"

# 2. Burst typed as 300 at the cursor (3 s of clicks), repeat until stopped: F7 ends it
# within a second.
click_in_window 37 291        # "Current location"
click_in_window 289 191       # "Repeat until stopped"
type_into 100 236 300         # Burst
focus_counter
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
before=$(press_count)
xdotool key F6
wait_for 10 presses_above $((before + 40)) || fail "the burst did not run"
xdotool key F7
sleep 0.5
no_presses_for 1 || fail "clicks went on long after F7"
# It was a burst: clicks about 20 ms apart, not one per 100 ms interval.
median=$(awk -v b=$before '/^press/ && ++n > b { if (t) print $5 - t; t = $5 }' "$COUNTER_OUT" | sort -n | awk '{ g[NR] = $1 } END { print g[int((NR + 1) / 2)] }')
[ "$median" -le 50 ] || fail "no burst: median gap $median ms"
f7=$(awk '/^key F7 / { t = $3 } END { print t }' "$COUNTER_OUT")
last=$(awk '/^press/ { t = $5 } END { print t }' "$COUNTER_OUT")
echo "last click $((last - f7)) ms after F7"
[ $((last - f7)) -le 1000 ] || fail "the last click came $((last - f7)) ms after F7"

# 3. Burst of 5, one action every 5 s: F7 in the middle of the burst; all 5 clicks come.
# (A stop does not cut the interval's sleep short: a new attempt's burst comes when the
# last one's 5 s are over.)
click_in_window 289 161       # "Repeat" stays unticked: until stopped
click_in_window 289 191
type_into 250 82 5            # seconds
type_into 360 82 0            # milliseconds
type_into 100 236 5           # Burst
focus_counter
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
mid_burst=0
for attempt in 1 2 3; do
  before=$(press_count)
  xdotool key F6
  # F7 as soon as the first click of the burst is seen (the burst takes about 100 ms).
  end=$((SECONDS + 20))
  until [ "$(press_count)" -gt "$before" ] || [ $SECONDS -ge $end ]; do sleep 0.005; done
  xdotool key F7
  sleep 1
  got=$(($(press_count) - before))
  [ "$got" -eq 5 ] || fail "a burst of 5 stopped in its middle made $got clicks"
  f7=$(awk '/^key F7 / { t = $3 } END { print t }' "$COUNTER_OUT")
  last=$(awk '/^press/ { t = $5 } END { print t }' "$COUNTER_OUT")
  if [ "$last" -gt "$f7" ]; then mid_burst=1; break; fi
done
[ $mid_burst = 1 ] || fail "F7 never came in the middle of a burst"
echo "ok: clamped fixed point, long burst stops, short burst completes"
