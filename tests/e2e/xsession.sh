#!/usr/bin/env bash
# Starts a private X session for end-to-end tests and runs a command inside it:
#   xsession.sh [--no-wm] [--tray] [--size WxH] -- COMMAND...
# Xvfb picks a free display; openbox (and trayer with --tray) run in it; everything
# started here is ended when the command returns. The command's exit status is kept.
set -u
wm=1
tray=0
size=1280x1024
while [ $# -gt 0 ]; do
  case "$1" in
    --no-wm) wm=0; shift ;;
    --tray) tray=1; shift ;;
    --size) size=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export XVFB_PID=$! # for tests that take the server away
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/displayfd" ] && break
  sleep 0.1
done
num=$(head -n1 "$work/displayfd" 2>/dev/null)
if [ -z "$num" ]; then
  echo "xsession: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$num"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS="disabled:"
unset QT_QPA_PLATFORM

if [ "$wm" = 1 ]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  # The check is set early in openbox's start-up; a window mapped before the start-up
  # ends can stay unmapped for good (its map request is lost). A probe window shown
  # and gone, tried again until one shows, proves that new windows are shown.
  for _ in $(seq 20); do
    xmessage -title varnok-wm-probe -geometry +0+0 probe >/dev/null 2>&1 &
    probe=$!
    shown=0
    for _ in $(seq 30); do
      xdotool search --onlyvisible --name '^varnok-wm-probe$' >/dev/null 2>&1 && { shown=1; break; }
      sleep 0.1
    done
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null
    [ "$shown" = 1 ] && break
  done
fi
if [ "$tray" = 1 ]; then
  trayer --edge top --align right --widthtype request --height 24 >"$work/trayer.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root 2>/dev/null | grep -q "_NET_SYSTEM_TRAY" && break
    sleep 0.1
  done
fi

"$@"
