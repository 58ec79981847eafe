#!/usr/bin/env bash
# The program's X11 paths once each, with counts and generous deadlines only, so that the
# sanitizer builds can run it: the keyboard listener (F6, F7), "Record", presses, "Stop
# Rec", "Play", one pick of each kind, an image-gated wait that ends when the image comes,
# F8 to the tray and "Exit" there. The process must end with status 0 (a leak or a sanitizer
# report changes it) and its error output must hold no sanitizer report.
source "$(dirname "$0")/lib.sh" "$1" "$2"
PAINTER_BIN="$(dirname "$COUNTER_BIN")/painter"
SLOW=30 # seconds: sanitized programs are several times slower

start_counter 700 200 400 400
start_varnok
AIM_X=$((COUNTER_MID_X + 100)); AIM_Y=$((COUNTER_MID_Y + 100))
stopped() { # WHAT: after F7, no click for two seconds
  xdotool key F7
  sleep 1
  no_presses_for 2 || fail "$1: F7 did not stop it"
}

# 1. Hotkeys: F6 starts a run over the counter, F7 stops it.
xdotool mousemove $AIM_X $AIM_Y
n=$(press_count)
xdotool key F6
wait_for $SLOW presses_above $((n + 3)) || fail "F6 did not start a run"
stopped "the F6 run"
echo "hotkeys: ok"

# 2. Record three presses, stop, play them back.
page Macros
xdotool mousemove --window "$VARNOK_WIN" 72 84 click 1   # Record
sleep 1
for i in 1 2 3; do xdotool mousemove $((COUNTER_MID_X + i * 10)) $COUNTER_MID_Y click 1; sleep 0.2; done
xdotool mousemove --window "$VARNOK_WIN" 162 84 click 1  # Stop Rec
sleep 1
n=$(press_count)
xdotool mousemove --window "$VARNOK_WIN" 252 84 click 1  # Play
wait_for $SLOW presses_above $((n + 2)) || fail "Play did not replay the three presses"
sleep 2
echo "record and play: ok"

# 3. The location picker ends at a press; the colour picker takes a pixel after 3 s.
page AutoClicker
xdotool mousemove --window "$VARNOK_WIN" 322 289 click 1 # Pick (F2)
answer_dialog "Pick location" ""
sleep 1
xdotool mousemove $AIM_X $AIM_Y click 3
sleep 1
page Advanced
xdotool mousemove --window "$VARNOK_WIN" 281 110 click 1 # Pick (F3)
answer_dialog "Pick color" ""
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
sleep 5
echo "location and colour picks: ok"

# 4. The template picker through the file dialog, then an image-gated wait.
"$PAINTER_BIN" 40 900 64 48 noise 7 >"$E2E_DIR/painter.out" 2>&1 &
painter=$!
E2E_PIDS+=("$painter")
wait_for 10 grep -q '^ready' "$E2E_DIR/painter.out" || fail "the painter did not start"
sleep 0.5
import -window root -crop 64x48+40+900 +repage "$E2E_DIR/template.png"
kill "$painter"; wait "$painter" 2>/dev/null
sleep 0.5
xdotool mousemove --window "$VARNOK_WIN" 481 245 click 1 # Browse...
answer_dialog Open "$E2E_DIR/template.png"
xdotool mousemove --window "$VARNOK_WIN" 39 186 click 1  # Wait indefinitely
xdotool mousemove --window "$VARNOK_WIN" 39 246 click 1  # Enable image detection
xdotool mousemove $AIM_X $AIM_Y
n=$(press_count)
xdotool key F6
sleep 3
[ "$(press_count)" -eq "$n" ] || fail "clicks came while the template was absent"
"$PAINTER_BIN" 40 900 64 48 noise 7 >"$E2E_DIR/painter.out" 2>&1 &
E2E_PIDS+=("$!")
wait_for $SLOW presses_above $((n + 2)) || fail "the image wait did not end when the template came"
stopped "the image-gated run"
echo "image-gated wait: ok"

# 5. F8 hides the window to the tray; "Exit" there: status 0, no sanitizer report.
xdotool key F8
wait_for $SLOW window_hidden || fail "F8 did not hide the window"
exit_from_tray
wait_for $SLOW bash -c "! kill -0 $VARNOK_PID 2>/dev/null" || fail "Exit did not end the process"
wait "$VARNOK_PID"; status=$?
if grep -q 'Sanitizer' "$E2E_DIR/varnok.err"; then fail "a sanitizer report"; fi
[ "$status" -eq 0 ] || fail "exit status $status"
echo "ok: hotkeys, record and play, three picks, an image wait and Exit"
