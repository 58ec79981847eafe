#!/usr/bin/env bash
# The X server goes away during a run: the program ends at once with status 1
# and one line on its error output, instead of aborting in a half-destroyed state; the
# settings are saved first, as "Exit" saves them (the form's 250 ms).
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_counter 700 200 400 400
start_varnok
type_into 360 82 250
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y key F6
wait_for 5 presses_above 3 || fail "no run"
[ -n "${XVFB_PID:-}" ] || fail "xsession.sh did not say which server is ours"
kill -9 "$XVFB_PID"
gone() { ! kill -0 "$VARNOK_PID" 2>/dev/null; }
for _ in $(seq 50); do gone && break; sleep 0.1; done
gone || fail "the program still runs 5 s after the X server went away"
wait "$VARNOK_PID"
status=$?
E2E_PIDS=() # nothing of ours is left to stop; the server is gone
[ "$status" -eq 1 ] || fail "exit status $status"
[ "$(grep -c . "$E2E_DIR/varnok.err")" -eq 1 ] && grep -q "lost the connection to the X server" "$E2E_DIR/varnok.err" ||
  { cat "$E2E_DIR/varnok.err"; fail "expected exactly one line about the lost server"; }
grep -qx 'milliseconds = 250' "$E2E_DIR/app/Varnok.ini" || fail "the settings were not saved before the end"
echo "ok: the X server went away, the program ended with status 1 and one line"
