#!/usr/bin/env bash
# The scheduler, independent of the time of day: the program runs under libfaketime with its
# wall clock starting at 12:00:00 (the monotonic clock stays real). A window around that
# time starts a run within about a second; a stop by F7 inside it is followed by a new run;
# when the clock leaves the window, the run stops. The clock is moved on through libfaketime's
# time file: nothing in the window is touched while it clicks at the pointer.
source "$(dirname "$0")/lib.sh" "$1" "$2"

export TZ=UTC
export DONT_FAKE_MONOTONIC=1
start_counter 700 200 400 400
FAKE_TIME_FILE=$E2E_DIR/fake-time
echo "@2026-12-15 12:00:00" >"$FAKE_TIME_FILE"
FAKETIME_LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -n1)
[ -n "$FAKETIME_LIB" ] || fail "libfaketime is not installed"
start_varnok env LD_PRELOAD="$FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$FAKE_TIME_FILE" FAKETIME_NO_CACHE=1
xdotool windowsize "$VARNOK_WIN" 600 800
sleep 0.5
xdotool mousemove --window "$VARNOK_WIN" 235 22 click 1   # "Advanced Settings"
sleep 0.3

set_times() { # START STOP
  xdotool mousemove --window "$VARNOK_WIN" 80 357 click 1   # "Set Times"
  answer_dialog Scheduler "$1"
  answer_dialog Scheduler "$2"
  answer_dialog Scheduler ""                                # "Scheduler activated."
}

xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
set_times 11:59 12:30
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
wait_for 5 presses_above 3 || fail "no run started inside the window"

xdotool key F7
sleep 0.2
n=$(press_count)
wait_for 5 presses_above $((n + 3)) || fail "no new run after a stop inside the window"

echo "@2026-12-15 12:31:00" >"$FAKE_TIME_FILE.new" && mv "$FAKE_TIME_FILE.new" "$FAKE_TIME_FILE"
wait_for 10 no_presses_for 1.5 || fail "the run went on outside the window"
no_presses_for 2 || fail "a run started outside the window"
echo "ok: scheduler starts, restarts and stops runs"
