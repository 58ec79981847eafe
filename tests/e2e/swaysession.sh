#!/usr/bin/env bash
# Starts a private headless sway (a wlroots compositor with no screen and no input
# devices) for end-to-end tests and runs a command beside it:
#   swaysession.sh [--size WxH] -- COMMAND...
# Sway will not run as root: under root it runs as "nobody", and so must every client
# that talks to the program it starts (the program answers its own user only, and sway's
# bindings run as sway's user). The command gets:
#   WAYLAND_DISPLAY, SWAYSOCK, XDG_RUNTIME_DIR and SWAY_RUNTIME (the session's),
#   SWAY_WORK (a folder that user may read, for binaries and files),
#   SWAY_USER_HOME (that user's home and settings), SWAY_PID (for tests that take the
#   compositor away), and AS_SWAY_USER (a command prefix
#   running a program as that user in the session's environment).
# Everything started here is ended when the command returns; its exit status is kept.
set -u
size=1280x720
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

work=$(mktemp -d)
chmod 755 "$work"
sway_pid=
cleanup() {
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
prefix=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$work/run" "$work/home"
  prefix=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
cat >"$work/config" <<EOF
xwayland disable
output HEADLESS-1 resolution $size position 0 0
default_border none
focus_follows_mouse no
# The program's windows (and its boxes) on a workspace of their own: the test clients on
# the visible one keep the pointer and the keyboard focus.
assign [app_id="varnok"] workspace 2
# The user's own binding of F7: the program's replaces it while it runs.
bindsym F7 exec touch $work/home/own-f7
EOF
chmod 644 "$work/config"
session_env=(env -i "HOME=$work/home" "XDG_RUNTIME_DIR=$work/run" "XDG_CONFIG_HOME=$work/home/.config"
  "PATH=/usr/local/bin:/usr/bin:/bin" "LANG=C.UTF-8" "DBUS_SESSION_BUS_ADDRESS=disabled:")
"${prefix[@]}" "${session_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman sway -c "$work/config" >"$work/sway.log" 2>&1 &
sway_pid=$!

socket=
for _ in $(seq 100); do
  socket=$(cd "$work/run" 2>/dev/null && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -n1)
  ipc=$(ls "$work/run"/sway-ipc.*.sock 2>/dev/null | head -n1)
  [ -n "$socket" ] && [ -n "$ipc" ] && break
  sleep 0.1
done
if [ -z "$socket" ] || [ -z "$ipc" ]; then
  echo "swaysession: sway did not start" >&2
  cat "$work/sway.log" >&2
  exit 1
fi
export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc XDG_RUNTIME_DIR=$work/run SWAY_RUNTIME=$work/run SWAY_WORK=$work \
  SWAY_USER_HOME=$work/home SWAY_PID=$sway_pid
export AS_SWAY_USER="${prefix[*]} ${session_env[*]} WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc"
for _ in $(seq 50); do
  $AS_SWAY_USER swaymsg -t get_outputs 2>/dev/null | grep -q "${size%x*}" && break
  sleep 0.1
done
"$@"
