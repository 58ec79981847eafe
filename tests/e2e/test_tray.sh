#!/usr/bin/env bash
# With a tray host: the close button hides the window and the program keeps running; F8
# twice brings it back; F8 hides it again during a run, and "Exit" from the tray menu during a run ends the process at once
# with status 0, no click follows, and the settings file holds the form's values. The
# settings file is a symbolic link (as for settings kept under version control): its
# target is updated and the link stays. A temporary file left by a killed save is gone
# after start-up.
source "$(dirname "$0")/lib.sh" "$1" "$2"

mkdir -p "$E2E_DIR/app" "$E2E_DIR/kept"
printf '[Interval]\nmilliseconds = 250\n' >"$E2E_DIR/kept/Varnok.ini"
ln -s ../kept/Varnok.ini "$E2E_DIR/app/Varnok.ini"
echo partial >"$E2E_DIR/app/.varnok-save-Ab12Cd"
start_counter 700 200 400 400
start_varnok
[ ! -e "$E2E_DIR/app/.varnok-save-Ab12Cd" ] || fail "the leftover temporary file is still there"
type_into 360 82 1000         # one click a second leaves room to work the menu

wmctrl -c 'Varnok v1.2'
wait_for 5 window_hidden || fail "the close button did not hide the window"
sleep 0.5
kill -0 "$VARNOK_PID" || fail "the close button ended the program"
xdotool key F8                # stealth on: nothing visible changes
sleep 0.5
window_hidden || fail "the first F8 after a close showed the window"
xdotool key F8                # stealth off: the window comes back
wait_for 5 window_visible || fail "F8 twice did not restore the window"

xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
xdotool key F6
wait_for 5 presses_above 0 || fail "F6 did not start a run"
xdotool key F8                # stealth on during the run: the icon is back in the tray
wait_for 5 window_hidden || fail "F8 did not hide the window"
sleep 0.5
# Right after a click, open the tray menu and choose "Exit" (the second item).
n=$(press_count)
wait_for 5 presses_above "$n" || fail "the run stopped clicking"
exit_from_tray
exited_at=$SECONDS
wait_for 3 bash -c "! kill -0 $VARNOK_PID 2>/dev/null" || fail "Exit did not end the process"
wait "$VARNOK_PID"; status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
after=$(press_count)
sleep 1.5
[ "$(press_count)" -eq "$after" ] || fail "clicks went on after Exit"
expected=$'[Interval]\nhours = 0\nminutes = 0\nseconds = 0\nmilliseconds = 1000\n\n[Repeat]\ninfinite = 1\ncount = 1'
[ -L "$E2E_DIR/app/Varnok.ini" ] || fail "the link Varnok.ini was replaced by a plain file"
[ "$(cat "$E2E_DIR/kept/Varnok.ini")" = "$expected" ] || { cat "$E2E_DIR/kept/Varnok.ini"; fail "Varnok.ini"; }
[ "$(tail -c 2 "$E2E_DIR/kept/Varnok.ini" | od -An -c | tr -d ' ')" = '\n\n' ] || fail "Varnok.ini does not end in an empty line"
echo "ok: close hides, F8 twice restores, Exit ends with status 0 and saves"
