#!/usr/bin/env bash
# The command line drives the running program: a second start shows the first window
# (hidden by F8) and ends; --toggle starts and stops a run, --stop ends a macro playback,
# --profile NAME sets the next run's interval, --status reports, --quit saves and ends;
# after kill -9 a new start works at once; bad input on the socket (unknown words, long
# lines, binary bytes, a silent client, a flood, another user) is refused and changes
# nothing; SIGTERM saves like "Exit".
source "$(dirname "$0")/lib.sh" "$1" "$2"
PROBE=$3

cli() { (cd "$E2E_DIR" && ./app/varnok "$@"); }
varnoks() { # this test's varnok processes (other programs may run one of their own)
  local n=0 p
  for p in $(pgrep -x varnok); do [ "$(readlink "/proc/$p/cwd")" = "$E2E_DIR" ] && n=$((n + 1)); done
  echo "$n"
}
status_line_is() { [ "$(cli --status)" = "$1" ]; }
status_running() { cli --status | grep -q '^Status: Running [0-9][0-9]*$'; }

start_counter 700 200 400 400
start_varnok

# A second start shows the window that F8 hid, and ends.
xdotool key F8
wait_for 5 window_hidden || fail "F8 did not hide the window"
out=$(cli) || fail "a second start ended with status $?"
[ "$out" = "varnok: already running; its window is shown" ] || fail "a second start said: $out"
wait_for 5 window_visible || fail "a second start did not show the window"
[ "$(varnoks)" = 1 ] || fail "$(varnoks) varnok processes after a second start"

# --toggle starts and stops a run; --status follows.
status_line_is "Status: Stopped 0" || fail "stopped status: $(cli --status)"
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
cli --toggle || fail "--toggle failed"
wait_for 5 presses_above 3 || fail "--toggle did not start a run"
wait_for 5 status_running || fail "running status: $(cli --status)"
cli --start || fail "--start during a run failed"
cli --toggle || fail "--toggle (stop) failed"
sleep 0.3
no_presses_for 1 || fail "--toggle did not stop the run"
cli --status | grep -q '^Status: Stopped [1-9][0-9]*$' || fail "status after a run: $(cli --status)"

# --stop ends a macro playback.
{
  printf '['
  for i in $(seq 60); do
    [ "$i" -gt 1 ] && printf ', '
    printf '{"type": "click", "x": %d, "y": %d, "button": "left", "delay": 200}' $COUNTER_MID_X $COUNTER_MID_Y
  done
  printf ']'
} >"$E2E_DIR/long.json"
page Macros
xdotool mousemove --window "$VARNOK_WIN" 162 289 click 1 # "Import"
answer_dialog Open "$E2E_DIR/long.json"
answer_dialog Import ""
n=$(press_count)
xdotool mousemove --window "$VARNOK_WIN" 252 84 click 1 # "Play"
wait_for 5 presses_above $((n + 2)) || fail "the macro did not play"
cli --stop || fail "--stop failed"
sleep 0.3
no_presses_for 1 || fail "--stop did not end the playback"
page AutoClicker

# --profile: a profile with a 1 s interval makes the next run slow.
cli --quit || fail "--quit failed"
wait_for 10 bash -c "! kill -0 $VARNOK_PID 2>/dev/null" || fail "--quit did not end the program"
wait "$VARNOK_PID"; status=$?
[ "$status" -eq 0 ] || fail "--quit: exit status $status"
[ -f "$E2E_DIR/app/Varnok.ini" ] || fail "--quit wrote no Varnok.ini"
printf '[Profile]\nhrs = 0\nmin = 0\nsec = 1\nms = 0\n' >"$E2E_DIR/app/profile_slow.ini"
out=$(cli --status 2>&1); rc=$?
[ "$rc" -eq 1 ] && [ "$out" = "varnok: not running" ] || fail "--status with nothing running: $rc $out"

start_varnok
cli --profile nosuch 2>"$E2E_DIR/cli.err" && fail "--profile of a missing profile succeeded"
grep -q "no profile named 'nosuch'" "$E2E_DIR/cli.err" || fail "missing profile: $(cat "$E2E_DIR/cli.err")"
cli --profile slow || fail "--profile slow failed"
answer_dialog Profile ""                     # "Profile 'slow' loaded."
n=$(press_count)
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
cli --toggle
wait_for 5 presses_above "$n" || fail "no run after --profile"
sleep 2.5
got=$(($(press_count) - n))
cli --stop
[ "$got" -le 4 ] || fail "$got presses in about 2.5 s after loading a 1 s profile"

# kill -9, then a new start works at once and takes commands.
kill -9 "$VARNOK_PID"
wait "$VARNOK_PID" 2>/dev/null
start_varnok
[ "$(varnoks)" = 1 ] || fail "$(varnoks) varnok processes after a restart"
status_line_is "Status: Stopped 0" || fail "status after kill -9 and a restart: $(cli --status)"

# Bad input on the socket: each refused with one line, the program keeps answering.
SOCK=$(ls "$XDG_RUNTIME_DIR"/varnok-*.sock)
while IFS='|' read -r sent expected; do
  got=$("$PROBE" "$SOCK" send "$sent")
  [ "$got" = "$expected" ] || fail "sent '$sent': got '$got', expected '$expected'"
done <<'CASES'
bogus\n|error not a command
toggle now\n|error not a command
profile \n|error no profile named ''
profile\n|error not a command
TOGGLE\n|error not a command
\001\377\n|error not a command
status\n|ok Status: Stopped 0
CASES
got=$("$PROBE" "$SOCK" send "$(head -c 3000 /dev/zero | tr '\0' x)")
[ "$got" = "error the command is too long" ] || fail "a long line: $got"
"$PROBE" "$SOCK" idle >"$E2E_DIR/idle.out" &
idle=$!
sleep 0.2
status_line_is "Status: Stopped 0" || fail "a silent client held the program"
wait "$idle" || fail "the silent client got no answer"
[ "$(cat "$E2E_DIR/idle.out")" = "error no command in time" ] || fail "silent client: $(cat "$E2E_DIR/idle.out")"
"$PROBE" "$SOCK" flood 40 >"$E2E_DIR/flood.out" || fail "a flood was not closed: $(cat "$E2E_DIR/flood.out")"
status_line_is "Status: Stopped 0" || fail "no answer after a flood"
sleep 3.5 # the connections closed unanswered are said once, with their count, after a while
[ "$(grep -c . "$E2E_DIR/varnok.err")" -le 1 ] || fail "bad input filled the error output: $(cat "$E2E_DIR/varnok.err")"

# Another user reaches the socket (its folders opened to all for this) and is refused.
chmod o+x "$(dirname "$XDG_RUNTIME_DIR")" "$XDG_RUNTIME_DIR" "$(dirname "$PROBE")"
chmod 666 "$SOCK"
got=$(setpriv --reuid=nobody --regid=nogroup --clear-groups "$PROBE" "$SOCK" send $'toggle\n')
chmod 600 "$SOCK"
chmod o-x "$(dirname "$XDG_RUNTIME_DIR")" "$XDG_RUNTIME_DIR"
[ "$got" = "error refused: another user" ] || fail "another user's toggle: $got"
no_presses_for 1 || fail "another user's toggle started a run"
status_line_is "Status: Stopped 0" || fail "another user's toggle changed the status"
wait_for 10 grep -q "1 command(s) from another user refused" "$E2E_DIR/varnok.err" || fail "the refusal was not said"

# SIGTERM after a change of the interval: saved, status 0.
type_into 360 82 437
sleep 0.3
kill -TERM "$VARNOK_PID"
wait_for 10 bash -c "! kill -0 $VARNOK_PID 2>/dev/null" || fail "SIGTERM did not end the program"
wait "$VARNOK_PID"; status=$?
[ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
grep -qx "milliseconds = 437" "$E2E_DIR/app/Varnok.ini" || fail "SIGTERM did not save the interval: $(grep "^milliseconds" "$E2E_DIR/app/Varnok.ini")"
echo "ok: second start, toggle, stop, profile, status, quit, kill -9, SIGTERM"
