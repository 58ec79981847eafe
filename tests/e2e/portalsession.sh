#!/usr/bin/env bash
# Starts a private headless GNOME (or, with --kde, KDE Plasma) Wayland session and runs a
# command in it:
#   portalsession.sh [--kde] [--size WxH] -- COMMAND...
# The session: a D-Bus session bus of its own, PipeWire and WirePlumber, the compositor
# (mutter, or kwin_wayland) with one virtual monitor and no screen, and the desktop portal
# with that desktop's backend (started by D-Bus when first asked). The command runs inside
# it with WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and a fresh HOME, plus
# SESSION_WORK (a folder for the test's files), SESSION_DESKTOP (gnome or kde) and
# COMPOSITOR_PID (for tests that take the compositor away).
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
  pipewire >"$SESSION_WORK/pipewire.log" 2>&1 &
  pids+=($!)
  wireplumber >"$SESSION_WORK/wireplumber.log" 2>&1 &
  pids+=($!)
  if [ "$SESSION_DESKTOP" = kde ]; then
    # The installed kwin_wayland carries a file capability that makes exec fail here: a
    # copy of it runs.
    cp /usr/bin/kwin_wayland "$SESSION_WORK/kwin_wayland"
    "$SESSION_WORK/kwin_wayland" --virtual --width "${size%x*}" --height "${size#*x}" \
      --socket desktop-test >"$SESSION_WORK/compositor.log" 2>&1 &
  else
    mutter --headless --virtual-monitor "$size" --wayland --no-x11 \
      --wayland-display=desktop-test >"$SESSION_WORK/compositor.log" 2>&1 &
  fi
  compositor_pid=$!
  pids+=("$compositor_pid")
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/desktop-test" ] && break
    sleep 0.1
  done
  if [ ! -S "$XDG_RUNTIME_DIR/desktop-test" ]; then
    echo "portalsession: the compositor did not start" >&2
    cat "$SESSION_WORK/compositor.log" >&2
    exit 1
  fi
  export WAYLAND_DISPLAY=desktop-test COMPOSITOR_PID=$compositor_pid
  dbus-update-activation-environment WAYLAND_DISPLAY >/dev/null 2>&1
  "$@" 2>&3 3>&-
  exit $?
fi

size=1280x720
desktop=gnome
while [ $# -gt 0 ]; do
  case "$1" in
    --kde) desktop=kde; shift ;;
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
  "PATH=${PATH:-/usr/local/bin:/usr/bin:/bin}" "LANG=C.UTF-8" "XDG_CURRENT_DESKTOP=${desktop^^}" \
  XDG_SESSION_TYPE=wayland "SESSION_WORK=$work" "SESSION_DESKTOP=$desktop" \
  dbus-run-session -- bash "$0" --inside "$size" "$@" 3>&2 2>"$work/session.log"
status=$?
[ $status -ne 0 ] && grep -v '^dbus-daemon\[' "$work/session.log" | tail -n 20 >&2
exit $status
