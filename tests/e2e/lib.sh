# Helpers for end-to-end tests; sourced inside xsession.sh, so DISPLAY is private.
# Usage: source lib.sh VARNOK_BINARY CLICK_COUNTER_BINARY
set -u
VARNOK_BIN=$1
COUNTER_BIN=$2
E2E_DIR=$(mktemp -d)
E2E_PIDS=()

e2e_cleanup() {
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  if [ "${E2E_KEEP:-0}" != 1 ]; then rm -rf "$E2E_DIR"; fi
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$E2E_DIR/varnok.err" ]; then echo "--- varnok stderr:" >&2; cat "$E2E_DIR/varnok.err" >&2; fi
  if [ -n "${COUNTER_OUT:-}" ] && [ -f "$COUNTER_OUT" ]; then
    echo "--- click counter, last lines:" >&2
    tail -n 5 "$COUNTER_OUT" >&2
  fi
  import -window root "$E2E_DIR/failure.png" 2>/dev/null && echo "screenshot: $E2E_DIR/failure.png" >&2
  E2E_KEEP=1
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"

# The program runs from its own folder, so tests never share settings files.
# start_varnok [PREFIX...]: a prefix command (faketime ...) runs the program.
start_varnok() {
  mkdir -p "$E2E_DIR/app"
  cp "$VARNOK_BIN" "$E2E_DIR/app/varnok"
  cp "$(dirname "$VARNOK_BIN")/tamsel.ico" "$E2E_DIR/app/" 2>/dev/null || true
  # The modules beside it, as installed: a copy outside the build loads no module from there.
  cp "$(dirname "$VARNOK_BIN")"/libvarnok_*.so "$E2E_DIR/app/"
  (cd "$E2E_DIR" && exec "$@" ./app/varnok) 2>"$E2E_DIR/varnok.err" &
  VARNOK_PID=$!
  E2E_PIDS+=("$VARNOK_PID")
  wait_for 20 xdotool search --name '^Varnok v1\.2$' >/dev/null 2>&1 || fail "the window did not appear"
  VARNOK_WIN=$(xdotool search --name '^Varnok v1\.2$' | head -n1)
  sleep 0.5
}

# start_counter X Y W H [--focus]: the counting window; its output goes to $COUNTER_OUT.
start_counter() {
  COUNTER_OUT="$E2E_DIR/counter.out"
  "$COUNTER_BIN" "$@" >"$COUNTER_OUT" 2>&1 &
  E2E_PIDS+=("$!")
  wait_for 10 grep -q '^ready' "$COUNTER_OUT" || fail "the click counter did not start"
  read -r _ CX CY CW CH < <(grep '^ready' "$COUNTER_OUT")
  COUNTER_MID_X=$((CX + CW / 2))
  COUNTER_MID_Y=$((CY + CH / 2))
}

press_count() { grep -c '^press' "$COUNTER_OUT" || true; }

# Positions inside the window's client area (600x550 at start).
BTN_START_X=60; BTN_PAUSE_X=163; BTN_ROW_Y=524

click_in_window() {
  xdotool mousemove --window "$VARNOK_WIN" "$1" "$2" click 1
}

# presses_above N: more than N presses have reached the counter.
presses_above() { [ "$(press_count)" -gt "$1" ]; }

# Presses the start button and puts the pointer on the counter in one go, so that even
# the run's first click lands on the counter.
start_run_over_counter() {
  xdotool mousemove --window "$VARNOK_WIN" $BTN_START_X $BTN_ROW_Y click 1 \
    mousemove $COUNTER_MID_X $COUNTER_MID_Y
}

# The counter saw this key (the listener did not consume it).
counter_saw_key() { grep -q "^key $1 " "$COUNTER_OUT"; }

# answer_dialog TITLE TEXT|--cancel: waits for a dialog of that title, then types the
# answer and Return into it, or presses Escape.
answer_dialog() {
  local title=$1 answer=$2 win
  wait_for 10 xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || fail "no \"$title\" dialog"
  win=$(xdotool search --onlyvisible --name "^$title\$" | tail -n1)
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  sleep 0.2
  if [ "$answer" = --cancel ]; then
    xdotool key Escape
  else
    xdotool key ctrl+a
    xdotool type --delay 20 "$answer"
    xdotool key Return
  fi
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '^$title\$' | grep -qx $win" || fail "\"$title\" dialog stayed"
}

# status_is WORD: the running program answers --status with "Status: WORD".
status_is() { "$E2E_DIR/app/varnok" --status 2>/dev/null | grep -q "^Status: $1"; }

# start_focused_counter: the counter given the keyboard focus, the pointer over its middle.
start_focused_counter() {
  start_counter 700 200 400 400 --focus
  focus_counter
  xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y
}

# A count that stops growing: no press in the next SECONDS.
no_presses_for() {
  local before
  before=$(press_count)
  sleep "$1"
  [ "$(press_count)" -eq "$before" ]
}

# type_into X Y TEXT: replaces the text of the entry at that place in the window.
type_into() { # X Y TEXT: replaces an entry's text
  click_in_window "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
}

window_visible() { xdotool search --onlyvisible --name '^Varnok v1\.2$' >/dev/null 2>&1; }
window_hidden() { ! window_visible; }
window_state() { xprop -id "$VARNOK_WIN" WM_STATE 2>/dev/null | grep -o 'Iconic\|Normal\|Withdrawn' | head -n1; }

# exit_from_tray: opens the tray icon's menu and chooses "Exit" (its second item). The
# keys are sent once the menu is on the screen; a click that opened no menu (a slow
# build) is tried again.
exit_from_tray() {
  local ix iy before try
  wait_for 5 bash -c "xwininfo -root -tree | grep -q '\"varnok\": (\"varnok\"'" || fail "no tray icon in the tray host"
  read -r _ ix iy _ < <(xwininfo -root -tree | awk '/"varnok": \("varnok"/ && /22x22/ { split($NF, p, "+"); print "at", p[2] + 11, p[3] + 11, "" }' | head -n1)
  [ -n "${ix:-}" ] || fail "no tray icon in the tray host"
  before=$(xdotool search --onlyvisible --class varnok 2>/dev/null | sort)
  for try in 1 2 3; do
    xdotool mousemove "$ix" "$iy" click 3
    # The menu is a window of ours that was not on the screen before.
    if wait_for 10 bash -c "xdotool search --onlyvisible --class varnok 2>/dev/null | sort | comm -13 <(echo '$before') - | grep -q ."; then
      xdotool key Down Down Return
      return 0
    fi
  done
  fail "the tray icon's menu did not open"
}

# focus_counter: gives the counter window (started with --focus) the keyboard focus.
focus_counter() {
  local win
  win=$(xdotool search --name '^varnok-click-counter$' | head -n1)
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
}

# key_starts KEY WHAT / key_stops KEY WHAT: the key starts a run (clicks arrive) or stops
# it (no click for a second after it has settled).
key_starts() {
  local n
  n=$(press_count)
  xdotool key "$1"
  wait_for 5 presses_above $((n + 3)) || fail "$2 did not start a run"
}
key_stops() {
  xdotool key "$1"
  wait_for 5 status_is Stopped || fail "$2 did not stop the run: $("$E2E_DIR/app/varnok" --status)"
  no_presses_for 1 || fail "$2 did not stop the run: clicks went on"
}

# page NAME: shows one of the window's pages (AutoClicker, Macros or Advanced).
page() {
  case "$1" in
    AutoClicker) xdotool mousemove --window "$VARNOK_WIN" 55 22 click 1 ;;
    Macros) xdotool mousemove --window "$VARNOK_WIN" 136 22 click 1 ;;
    Advanced) xdotool mousemove --window "$VARNOK_WIN" 222 22 click 1 ;;
  esac
  sleep 0.3
}

# x_resources: "CLIENTS RESOURCES", the X server's clients and the sum of their resources
# (X-Resource extension), the window manager's own aside: it follows the dialogs' frames.
x_resources() {
  xrestop -b -m 1 2>/dev/null | awk '
    /^[0-9]+ - / { skip = ($0 ~ / - Openbox /); if (!skip) clients++; next }
    skip || /res_base|res_mask|bytes/ { next }
    /:/ { split($0, p, ":"); gsub(/ /, "", p[2]); total += p[2] }
    END { print clients + 0, total + 0 }'
}
