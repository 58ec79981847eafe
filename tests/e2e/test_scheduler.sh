#!/usr/bin/env bash
# The scheduler, independent of the time of day: the program runs under faketime with its
# wall clock starting at 12:00:00 (the monotonic clock stays real). A window around that
# time starts a run within about a second; a stop by F7 inside it is followed by a new run;
# a window that has ended stops the run.
source "$(dirname "$0")/lib.sh" "$1" "$2"

export TZ=UTC
export DONT_FAKE_MONOTONIC=1
start_counter 700 200 400 400
start_varnok faketime -f '@2026-12-15 12:00:00'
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

set_times 11:00 11:59
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
sleep 1.5
no_presses_for 1.5 || fail "the run went on outside the window"
echo "ok: scheduler starts, restarts and stops runs"
