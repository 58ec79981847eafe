#!/usr/bin/env bash
# Starts a private headless GNOME session and runs a command in it:
#   gnomesession.sh [--size WxH] -- COMMAND...
# The session: a D-Bus session bus of its own, PipeWire and WirePlumber, mutter with one
# virtual monitor and no screen, and the desktop portal with GNOME's backend (started by
# D-Bus when first asked). The command runs inside it with WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and a fresh HOME, plus GNOME_WORK (a folder
# for the test's files) and MUTTER_PID (for tests that take the compositor away).
# Everything started here is ended when the command returns; its exit status is kept. The
# session's own messages are shown only when the command fails.
set -u
if [ "${1:-}" = --inside ]; then
  shift
  size=$1
  shift
  pids=()
  cleanup() {
    kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
  }
  trap cleanup EXIT
  dbus-update-activation-environment XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR XDG_SESSION_TYPE \
    >/dev/null 2>&1
  pipewire >"$GNOME_WORK/pipewire.log" 2>&1 &
  pids+=($!)
  wireplumber >"$GNOME_WORK/wireplumber.log" 2>&1 &
  pids+=($!)
  mutter --headless --virtual-monitor "$size" --wayland --no-x11 \
    --wayland-display=gnome-test >"$GNOME_WORK/mutter.log" 2>&1 &
  mutter_pid=$!
  pids+=("$mutter_pid")
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/gnome-test" ] && break
    sleep 0.1
  done
  if [ ! -S "$XDG_RUNTIME_DIR/gnome-test" ]; then
    echo "gnomesession: mutter did not start" >&2
    cat "$GNOME_WORK/mutter.log" >&2
    exit 1
  fi
  export WAYLAND_DISPLAY=gnome-test MUTTER_PID=$mutter_pid
  dbus-update-activation-environment WAYLAND_DISPLAY >/dev/null 2>&1
  "$@" 2>&3 3>&-
  exit $?
fi

size=1280x720
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
env -i "HOME=$work/home" "XDG_RUNTIME_DIR=$work/run" "XDG_CONFIG_HOME=$work/home/.config" \
  "XDG_DATA_HOME=$work/home/.local/share" "XDG_CACHE_HOME=$work/home/.cache" \
  "PATH=${PATH:-/usr/local/bin:/usr/bin:/bin}" "LANG=C.UTF-8" XDG_CURRENT_DESKTOP=GNOME \
  XDG_SESSION_TYPE=wayland "GNOME_WORK=$work" ${VARNOK_GNOME_PASS:+$VARNOK_GNOME_PASS} \
  dbus-run-session -- bash "$0" --inside "$size" "$@" 3>&2 2>"$work/session.log"
status=$?
[ $status -ne 0 ] && grep -v '^dbus-daemon\[' "$work/session.log" | tail -n 20 >&2
exit $status
