#!/usr/bin/env bash
# Global hotkeys while another client has the focus: F6 starts and stops, F7 stops, the
# keys still reach the focused client; after "Hotkey Settings" is answered F9 (and the
# second dialog cancelled) F9 starts and stops runs and F6 does nothing.
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_varnok
start_focused_counter

key_starts F6 "F6"
counter_saw_key F6 || fail "F6 was consumed: the focused client did not get it"
key_stops F6 "F6 again"
key_starts F6 "F6 (second run)"
key_stops F7 "F7"
counter_saw_key F7 || fail "F7 was consumed"

# Reassign the start key: F9, and cancel the stop dialog.
xdotool mousemove --window "$VARNOK_WIN" 270 $BTN_ROW_Y click 1
answer_dialog Hotkey F9
answer_dialog Hotkey --cancel
focus_counter
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
sleep 0.3
xdotool key F6
no_presses_for 1.5 || fail "F6 still starts runs after the start key became F9"
key_starts F9 "F9"
key_stops F9 "F9 again"
echo "ok: F6, F7, not consumed, reassigned to F9"
