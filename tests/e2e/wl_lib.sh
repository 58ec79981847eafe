# Helpers for end-to-end tests on a Wayland compositor; sourced inside swaysession.sh.
# Usage: source wl_lib.sh VARNOK_BINARY WL_COUNTER_BINARY (wl_inject beside it)
# The program and the counter are copied where the session's user can run them; that
# user runs them, and every command sent to the program ($AS_SWAY_USER).
set -u
WL_BIN=$SWAY_WORK/bin
mkdir -p "$WL_BIN"
cp "$1" "$(dirname "$1")"/libvarnok_*.so "$(dirname "$1")/tamsel.ico" "$2" "$(dirname "$2")/wl_inject" "$WL_BIN/"
chmod -R a+rX "$WL_BIN"
E2E_DIR=$SWAY_WORK/e2e
mkdir -p "$E2E_DIR"
chmod 777 "$E2E_DIR"
SETTINGS=$SWAY_USER_HOME/.config/varnok
E2E_PIDS=()
COUNTER_OUT=$E2E_DIR/counter.out

e2e_cleanup() {
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$E2E_DIR/varnok.err" ]; then echo "--- varnok stderr:" >&2; cat "$E2E_DIR/varnok.err" >&2; fi
  if [ -f "$COUNTER_OUT" ]; then
    echo "--- counter, last lines:" >&2
    tail -n 8 "$COUNTER_OUT" >&2
  fi
  # A screenshot, kept where the session's files are not removed.
  local shot
  shot=$(mktemp /tmp/varnok-wayland-failure.XXXXXX.png)
  chmod 666 "$shot"
  $AS_SWAY_USER grim "$shot" 2>/dev/null && echo "screenshot: $shot" >&2
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"

varnok() { $AS_SWAY_USER "$WL_BIN/varnok" "$@"; }
# fullscreen_window TITLE: a window of that title is shown full-screen.
fullscreen_window() {
  sway -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(n):
    if n.get("name") == sys.argv[1] and n.get("fullscreen_mode") == 1 and n.get("visible"):
        sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))
sys.exit(1)' "$1"
}
# inject STEP...: input through one virtual pointer and keyboard kept for the whole test
# (see wl_inject.cpp); returns once the compositor has taken it.
INJ_PID=
inject() {
  if [ -z "$INJ_PID" ]; then
    coproc INJ { $AS_SWAY_USER "$WL_BIN/wl_inject" --stdin 2>>"$E2E_DIR/inject.err"; }
    E2E_PIDS+=("$INJ_PID")
  fi
  echo "$*" >&"${INJ[1]}"
  local reply=
  read -r -t 30 reply <&"${INJ[0]}" || fail "the injector did not answer: $*"
  [ "$reply" = done ] || fail "the injector failed: $* ($(cat "$E2E_DIR/inject.err"))"
}
sway() { $AS_SWAY_USER swaymsg "$@"; }

# write_profile NAME KEY=VALUE...: a saved profile, as the program writes them.
write_profile() {
  local name=$1; shift
  mkdir -p "$SETTINGS"
  { echo "[Profile]"; for kv in "$@"; do echo "${kv%%=*} = ${kv#*=}"; done; } >"$SETTINGS/profile_$name.ini"
  chown -R "$(stat -c %u "$SWAY_RUNTIME"):$(stat -c %g "$SWAY_RUNTIME")" "$SWAY_USER_HOME/.config"
  chmod 700 "$SETTINGS"
}

# start_varnok [VAR=VALUE...]: the program, in the session; its window on workspace 2.
start_varnok() {
  $AS_SWAY_USER "$@" "$WL_BIN/varnok" >"$E2E_DIR/varnok.out" 2>"$E2E_DIR/varnok.err" &
  VARNOK_PID=$!
  E2E_PIDS+=("$VARNOK_PID")
  wait_for 20 varnok_answers || fail "the program does not answer"
}
varnok_answers() { varnok --status >/dev/null 2>&1; }
status_is() { varnok --status 2>/dev/null | grep -q "^Status: $1"; }

# use_profile NAME: loads it as the user would (its box closed again).
use_profile() {
  varnok --profile "$1" >/dev/null || fail "profile $1 not loaded"
  wait_for 10 sway -q '[title="^Profile$"] kill' 2>/dev/null || fail "no box for profile $1"
}

# start_counter [ARGS...]: the full-screen counting window on the visible workspace.
start_counter() {
  : >"$COUNTER_OUT"
  chmod 666 "$COUNTER_OUT"
  $AS_SWAY_USER "$WL_BIN/wl_counter" "$@" >>"$COUNTER_OUT" 2>&1 &
  COUNTER_PID=$!
  E2E_PIDS+=("$COUNTER_PID")
  wait_for 10 grep -q '^ready [1-9][0-9][0-9]' "$COUNTER_OUT" || fail "the counter did not start"
}
stop_counter() { kill "$COUNTER_PID" 2>/dev/null; wait "$COUNTER_PID" 2>/dev/null; }

press_count() { grep -c '^press' "$COUNTER_OUT" || true; }
presses_at_least() { [ "$(press_count)" -ge "$1" ]; }

# run_for SECONDS: one run started and stopped from the command line.
run_for() {
  varnok --toggle >/dev/null || fail "--toggle refused"
  wait_for 5 status_is Running || fail "no run after --toggle"
  sleep "$1"
  varnok --toggle >/dev/null
  wait_for 5 status_is Stopped || fail "the run did not stop"
}
