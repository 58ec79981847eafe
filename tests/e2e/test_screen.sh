#!/usr/bin/env bash
# Seeing the screen: the colour picker on the click counter puts "#ffd0d0" in a saved
# profile; a template image (picked through the real file dialog) and a pixel's colour
# gate the clicks, with waiting off and on; the location picker ignores a wheel turn,
# ends at a right press, and a run at the picked location clicks exactly there; F6
# during a pick starts the run only after the user's press. No OpenCV library is loaded
# until the first image check.
source "$(dirname "$0")/lib.sh" "$1" "$2"
PAINTER_BIN="$(dirname "$COUNTER_BIN")/painter"

start_counter 700 200 400 400
start_varnok
opencv_loaded() { grep -q 'libopencv' "/proc/$VARNOK_PID/maps"; }
! opencv_loaded || fail "an OpenCV library is loaded before any image check"
xdotool windowsize "$VARNOK_WIN" 600 800 # tall enough for the "Profiles" frame
sleep 0.5
PAINTER_PID=
paint() { # X Y W H noise SEED | RRGGBB
  "$PAINTER_BIN" "$@" >"$E2E_DIR/painter.out" 2>&1 &
  PAINTER_PID=$!
  E2E_PIDS+=("$PAINTER_PID")
  wait_for 10 grep -q '^ready' "$E2E_DIR/painter.out" || fail "the painter did not start"
  sleep 0.2
}
unpaint() { kill "$PAINTER_PID"; wait "$PAINTER_PID" 2>/dev/null; sleep 0.3; }
# Clicks go to the counter's middle, away from the probe pixel and the patches.
AIM_X=$((COUNTER_MID_X + 100)); AIM_Y=$((COUNTER_MID_Y + 100))
run_clicks() { # WHAT: F6 over the counter brings clicks
  xdotool mousemove $AIM_X $AIM_Y
  key_starts F6 "$1: F6"
  xdotool key F7
  wait_for 5 status_is Stopped || fail "$1: F7 did not stop the run"
}
run_no_clicks() { # WHAT: F6 over the counter brings none
  local n
  xdotool mousemove $AIM_X $AIM_Y
  n=$(press_count)
  xdotool key F6
  sleep 1.5
  [ "$(press_count)" -eq "$n" ] || fail "$1: clicks came"
}

# 1. The colour picker on the counter, then a saved profile shows what it took.
page Advanced
xdotool mousemove --window "$VARNOK_WIN" 281 110 click 1   # Pick (F3)
answer_dialog "Pick color" ""
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
sleep 3.5
page AutoClicker
xdotool mousemove --window "$VARNOK_WIN" 81 384 click 1    # Save Profile
answer_dialog "Save Profile" picked
answer_dialog Profile ""
grep -qx "color_hex = #ffd0d0" "$E2E_DIR/app/profile_picked.ini" || { cat "$E2E_DIR/app/profile_picked.ini"; fail "the colour picker did not take #ffd0d0"; }
grep -qx "color_x = $COUNTER_MID_X" "$E2E_DIR/app/profile_picked.ini" || fail "the colour picker took another x"
grep -qx "color_cond = False" "$E2E_DIR/app/profile_picked.ini" || fail "the picker ticked the condition"

# 2. Template picked through the dialog; waiting off (no start with colour yet).
paint 40 900 64 48 noise 7
import -window root -crop 64x48+40+900 +repage "$E2E_DIR/template.png"
page Advanced
xdotool mousemove --window "$VARNOK_WIN" 39 216 click 1    # jitter off: exact clicks
xdotool mousemove --window "$VARNOK_WIN" 481 245 click 1   # Browse...
answer_dialog Open "$E2E_DIR/template.png"
xdotool mousemove --window "$VARNOK_WIN" 39 246 click 1    # Enable image detection
run_clicks "template on the screen"
opencv_loaded || fail "the image check ran without loading the matcher"
unpaint
run_no_clicks "template gone, waiting off"
xdotool key F7
xdotool mousemove --window "$VARNOK_WIN" 39 246 click 1    # image detection off

# 3. Colour: the probe is the counter's middle, expected "#ffd0d0" from the picker.
xdotool mousemove --window "$VARNOK_WIN" 39 81 click 1     # Enable color condition
run_clicks "probe shows the colour"
paint $((COUNTER_MID_X - 5)) $((COUNTER_MID_Y - 5)) 10 10 000000
run_no_clicks "probe covered, waiting off"
xdotool key F7
wait_for 5 status_is Stopped || fail "F7 did not stop the run"
xdotool mousemove --window "$VARNOK_WIN" 39 186 click 1    # Wait indefinitely
run_no_clicks "probe covered, waiting on"
n=$(press_count)
unpaint
wait_for 5 presses_above $((n + 3)) || fail "the colour wait did not end when the colour came back"
xdotool key F7
wait_for 5 status_is Stopped || fail "F7 did not stop the run"

# 4. Template with waiting on (kept from the last start with the colour condition).
xdotool mousemove --window "$VARNOK_WIN" 39 81 click 1     # colour off
xdotool mousemove --window "$VARNOK_WIN" 39 246 click 1    # image on
run_no_clicks "template absent, waiting on"
n=$(press_count)
paint 40 900 64 48 noise 7
wait_for 5 presses_above $((n + 3)) || fail "the image wait did not end when the template came"
xdotool key F7
wait_for 5 status_is Stopped || fail "F7 did not stop the run"
xdotool mousemove --window "$VARNOK_WIN" 39 246 click 1    # image off
unpaint

# 5. Location picker: a wheel turn does not end it, a right press does.
page AutoClicker
xdotool mousemove --window "$VARNOK_WIN" 322 289 click 1   # Pick (F2)
answer_dialog "Pick location" ""
PX=$((COUNTER_MID_X + 40)); PY=$((COUNTER_MID_Y - 60))
xdotool mousemove $PX $PY click 4
sleep 0.5 # a wheel turn that ended the pick would show in the run below, not here
xdotool click 3
wait_for 5 grep -q "^press 3 $PX $PY " "$COUNTER_OUT" || fail "the right press did not reach the counter"
click_in_window 289 161       # "Repeat"
type_into 384 161 3           # times
n=$(press_count)
xdotool mousemove 10 10 key F6
wait_for 10 presses_above $((n + 2)) || fail "no run at the picked location"
wait_for 5 status_is Stopped || fail "the run of 3 clicks did not end"
bad=$(awk -v n="$n" -v x=$PX -v y=$PY '/^press/ && ++k > n && ($2 != 1 || $3 != x || $4 != y)' "$COUNTER_OUT")
[ -z "$bad" ] || fail "clicks away from the picked point ($PX,$PY): $bad"
[ "$(press_count)" -eq $((n + 3)) ] || fail "expected 3 clicks at the picked point"

# 6. F6 during a location pick: nothing clicks while the pick waits; the picked point is
# the user's press, and the run (3 clicks at the picked location) comes after it.
xdotool mousemove --window "$VARNOK_WIN" 322 289 click 1   # Pick (F2)
answer_dialog "Pick location" ""
QX=$((COUNTER_MID_X - 70)); QY=$((COUNTER_MID_Y + 30))
n=$(press_count)
xdotool mousemove $QX $QY key F6
sleep 1.5
[ "$(press_count)" -eq "$n" ] || fail "a run clicked during the pick"
xdotool click 1
# The user's own press reaches the counter too, unless the window manager held the
# pointer at that moment (it may, on a busy machine): 3 or 4 presses, all at the point.
wait_for 10 presses_above $((n + 2)) || fail "no run after the pick"
sleep 1
bad=$(awk -v n="$n" -v x=$QX -v y=$QY '/^press/ && ++k > n && ($2 != 1 || $3 != x || $4 != y)' "$COUNTER_OUT")
[ -z "$bad" ] || fail "presses away from the user's point ($QX,$QY): $bad"
got=$(($(press_count) - n))
[ "$got" -ge 3 ] && [ "$got" -le 4 ] || fail "expected 3 clicks at the user's point (and the press), got $got"

# 7. From the command line during a location pick: a start, then a stop. Each takes effect
# in the order it came, after the pick: the run that would start is stopped again at once
# (its 3 clicks do not come; one may, between the two).
xdotool mousemove --window "$VARNOK_WIN" 322 289 click 1   # Pick (F2)
answer_dialog "Pick location" ""
xdotool mousemove $QX $QY
"$E2E_DIR/app/varnok" --toggle >/dev/null || fail "--toggle during the pick was refused"
"$E2E_DIR/app/varnok" --stop >/dev/null || fail "--stop during the pick was refused"
n=$(press_count)
xdotool click 1
wait_for 10 bash -c "'$E2E_DIR/app/varnok' --status | grep -q '^Status: Stopped'" \
  || fail "after --toggle and --stop during the pick, a run goes on: $("$E2E_DIR/app/varnok" --status)"
sleep 1.5
got=$(($(press_count) - n))
[ "$got" -le 2 ] || fail "a run clicked after --toggle and --stop during the pick: $got presses"
echo "ok: colour picker, template and colour gates, location picker, F6, --toggle and --stop during a pick"
