#!/usr/bin/env bash
# Without a tray host: F8 shows the "Stealth" box and then minimises the window; the next
# F8 restores it.
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_varnok
xdotool key F8
answer_dialog Stealth ""
wait_for 5 bash -c '[ "$(xprop -id '"$VARNOK_WIN"' WM_STATE | grep -o Iconic)" = Iconic ]' \
  || fail "the window was not minimised (state $(window_state))"
xdotool key F8
wait_for 5 bash -c '[ "$(xprop -id '"$VARNOK_WIN"' WM_STATE | grep -o Normal)" = Normal ]' \
  || fail "F8 did not restore the window (state $(window_state))"
echo "ok: stealth without a tray minimises and restores"
