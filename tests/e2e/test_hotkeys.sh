#!/usr/bin/env bash
# Global hotkeys while another client has the focus: F6 starts and stops, F7 stops, the
# keys still reach the focused client; after "Hotkey Settings" is answered F9 (and the
# second dialog cancelled) F9 starts and stops runs and F6 does nothing.
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_varnok
start_counter 700 200 400 400 --focus
COUNTER_WIN=$(xdotool search --name '^varnok-click-counter$' | head -n1)
focus_counter() { xdotool windowactivate --sync "$COUNTER_WIN" 2>/dev/null || xdotool windowfocus --sync "$COUNTER_WIN"; }
focus_counter
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
sleep 0.3

xdotool key F6
wait_for 5 presses_above 3 || fail "F6 did not start a run"
counter_saw_key F6 || fail "F6 was consumed: the focused client did not get it"
xdotool key F6
sleep 0.3
no_presses_for 1 || fail "F6 again did not stop the run"

xdotool key F6
n=$(press_count)
wait_for 5 presses_above $((n + 3)) || fail "F6 did not start the second run"
xdotool key F7
sleep 0.3
no_presses_for 1 || fail "F7 did not stop the run"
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
xdotool key F9
n=$(press_count)
wait_for 5 presses_above $((n + 3)) || fail "F9 did not start a run"
xdotool key F9
sleep 0.3
no_presses_for 1 || fail "F9 did not stop the run"
echo "ok: F6, F7, not consumed, reassigned to F9"
