#!/usr/bin/env bash
# Hotkeys on sway: the program binds F6, F7 and F8 over sway's control socket at start-up;
# keys pressed on a keyboard (here a virtual one) start, stop and minimize; "Exit" removes the
# bindings again, and the user's own binding of F7 (in sway's configuration) is back.
source "$(dirname "$0")/wl_lib.sh" "$1" "$2"

write_profile here jitter=False ms=100 pos_pick=True pos_x=400 pos_y=300
start_varnok
start_counter
use_profile here
[ ! -s "$E2E_DIR/varnok.err" ] || fail "lines on the error output at start-up"

window_shown() { sway -t get_tree | grep -q '"name": "Varnok v1.2"'; }
wait_for 10 window_shown || fail "no window in sway's tree"

inject key F6
wait_for 5 status_is Running || fail "F6 did not start a run"
wait_for 5 presses_at_least 3 || fail "F6: no presses on the counter"
inject key F7
wait_for 5 status_is Stopped || fail "F7 did not stop the run"
n=$(press_count)
sleep 0.5
[ "$(press_count)" -eq "$n" ] || fail "presses after F7"

# F8: with no tray on this desktop the window is minimized, which the "Stealth" box says.
inject key F8
wait_for 10 sway -q '[title="^Stealth$"] kill' 2>/dev/null || fail "F8: no \"Stealth\" box"
inject key F8
sleep 0.5
window_shown || fail "F8 again: no window"
varnok --quit >/dev/null
wait "$VARNOK_PID"
# Its bindings went with it: there is no F6 binding left to remove.
if sway 'unbindsym --no-repeat F6' >/dev/null 2>&1; then fail "the F6 binding outlived Exit"; fi
[ ! -e "$SWAY_USER_HOME/own-f7" ] || fail "the user's own F7 binding ran while the program's was bound"
inject key F7
wait_for 5 test -e "$SWAY_USER_HOME/own-f7" || fail "the user's own F7 binding is not back after Exit"
grep . "$E2E_DIR/varnok.err" && fail "unexpected lines on the error output"
echo "ok: F6, F7 and F8 through sway's bindings; none left after Exit, the user's own F7 back"
