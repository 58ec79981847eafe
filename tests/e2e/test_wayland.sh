#!/usr/bin/env bash
# In a Wayland session (here: WAYLAND_DISPLAY set, DISPLAY reaching an X server) the
# program says in one line that it reaches only X11 applications, and works as usual; in
# an X11 session it says nothing.
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_counter 700 200 400 400
WAYLAND_DISPLAY=wayland-0 start_varnok
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
xdotool key F6
wait_for 5 presses_above 2 || fail "no run in the Wayland session"
xdotool key F7
kill "$VARNOK_PID"
wait "$VARNOK_PID" 2>/dev/null
lines=$(grep -c . "$E2E_DIR/varnok.err")
grep -q "Wayland session.*only X11" "$E2E_DIR/varnok.err" && [ "$lines" -eq 1 ] ||
  { cat "$E2E_DIR/varnok.err"; fail "expected exactly the one Wayland line"; }

unset WAYLAND_DISPLAY XDG_SESSION_TYPE
start_varnok
kill "$VARNOK_PID"
wait "$VARNOK_PID" 2>/dev/null
[ ! -s "$E2E_DIR/varnok.err" ] || { cat "$E2E_DIR/varnok.err"; fail "the X11 session printed something"; }
echo "ok: one line in a Wayland session, none in X11"

# Forced: "wayland" with no compositor there is one line and status 1; "x11" in a Wayland
# session runs through X11 as above.
rc=0
WAYLAND_DISPLAY=wayland-0 VARNOK_BACKEND=wayland "$VARNOK_BIN" >/dev/null 2>"$E2E_DIR/forced.err" || rc=$?
[ "$rc" -eq 1 ] && [ "$(grep -c . "$E2E_DIR/forced.err")" -eq 1 ] &&
  grep -q 'cannot start: VARNOK_BACKEND=wayland, but cannot connect to the Wayland compositor "wayland-0"' "$E2E_DIR/forced.err" ||
  { cat "$E2E_DIR/forced.err"; fail "VARNOK_BACKEND=wayland without a compositor: status $rc"; }
WAYLAND_DISPLAY=wayland-0 VARNOK_BACKEND=x11 start_varnok
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
n=$(press_count)
xdotool key F6
wait_for 5 presses_above $((n + 2)) || fail "VARNOK_BACKEND=x11: no run"
xdotool key F7
kill "$VARNOK_PID"
wait "$VARNOK_PID" 2>/dev/null
echo "ok: VARNOK_BACKEND forces either backend"
