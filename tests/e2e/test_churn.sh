#!/usr/bin/env bash
# No growth from churn: hotkey reassignments, "Record"/"Stop Rec" rounds, picks of each
# kind and playbacks, ROUNDS of each (50 unless CHURN_ROUNDS says otherwise), leave the
# process's threads and open files and the X server's clients and resources where they
# were after one warm-up round of each. Counts only, no timing claims.
source "$(dirname "$0")/lib.sh" "$1" "$2"
PAINTER_BIN="$(dirname "$COUNTER_BIN")/painter"
ROUNDS=${CHURN_ROUNDS:-50}

start_counter 700 200 400 400
start_varnok
"$PAINTER_BIN" 40 900 64 48 noise 7 >"$E2E_DIR/painter.out" 2>&1 &
E2E_PIDS+=("$!")
wait_for 10 grep -q '^ready' "$E2E_DIR/painter.out" || fail "the painter did not start"
sleep 0.5
import -window root -crop 64x48+40+900 +repage "$E2E_DIR/template.png"

# counts: threads, open files, X clients and their resources, into COUNTS.
counts() {
  local x
  kill -0 "$VARNOK_PID" 2>/dev/null || fail "the program is gone"
  read -r -a x < <(x_resources)
  [ "${x[0]:-0}" -gt 0 ] || fail "xrestop saw no client"
  COUNTS="threads $(ls /proc/$VARNOK_PID/task | wc -l) files $(ls /proc/$VARNOK_PID/fd | wc -l) x_clients ${x[0]} x_resources ${x[1]}"
}

hotkeys() { # START STOP
  local try
  # A click right after another dialog closed can be lost (seen once in CI): tried again.
  for try in 1 2 3; do
    xdotool mousemove --window "$VARNOK_WIN" 270 $BTN_ROW_Y click 1
    wait_for 2 xdotool search --onlyvisible --name '^Hotkey$' >/dev/null 2>&1 && break
  done
  answer_dialog Hotkey "$1"
  answer_dialog Hotkey "$2"
}
record_round() {
  page Macros
  xdotool mousemove --window "$VARNOK_WIN" 72 84 click 1   # Record
  sleep 0.2
  xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y click 1
  xdotool mousemove --window "$VARNOK_WIN" 162 84 click 1  # Stop Rec
  sleep 0.2
}
playback() { # replays the recorded press on the counter (and the one on "Stop Rec")
  local n
  page Macros
  n=$(press_count)
  xdotool mousemove --window "$VARNOK_WIN" 252 84 click 1  # Play
  wait_for 20 presses_above "$n" || fail "Play did not click the counter"
  sleep 0.5
}
pick() { # location | colour | template
  case "$1" in
    location)
      page AutoClicker
      xdotool mousemove --window "$VARNOK_WIN" 322 289 click 1
      answer_dialog "Pick location" ""
      sleep 0.3
      xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y click 1
      sleep 0.3 ;;
    colour)
      page Advanced
      xdotool mousemove --window "$VARNOK_WIN" 281 110 click 1
      answer_dialog "Pick color" ""
      sleep 3.5 ;;
    template)
      page Advanced
      xdotool mousemove --window "$VARNOK_WIN" 481 245 click 1
      answer_dialog Open "$E2E_DIR/template.png" ;;
  esac
}
round() { # I
  if [ $(($1 % 2)) -eq 0 ]; then hotkeys F9 F10; else hotkeys F6 F7; fi
  record_round
  playback
  case $(($1 % 3)) in
    0) pick location ;;
    1) pick colour ;;
    2) pick template ;;
  esac
}

# Warm-up: one round of each, so that what is made once (a thread's X connection, the
# capture's shared memory, the file dialog) is there before the count.
for i in 0 1 2; do round $i; done
hotkeys F6 F7
sleep 1
counts
before=$COUNTS
echo "before: $before"
for i in $(seq 1 "$ROUNDS"); do
  round "$i"
  if [ $((i % 10)) -eq 0 ]; then counts; echo "round $i: $COUNTS"; fi
done
hotkeys F6 F7
settled() { counts; [ "$COUNTS" = "$before" ]; }
wait_for 20 settled || fail "growth after $ROUNDS rounds: before: $before; after: $COUNTS"
echo "ok: $ROUNDS rounds of reassignments, recordings, playbacks and picks; $COUNTS"
