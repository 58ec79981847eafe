#!/usr/bin/env bash
# What the program costs while it waits: CPU time (all threads, and per thread) and
# resident memory, first idle for SECONDS, then for SECONDS during an image-gated wait for
# a template that is not on the static screen.
# Usage (inside tests/e2e/xsession.sh, --size 1920x1080 for the wait's figure):
#   idle_cost.sh BUILD_DIR [SECONDS]
set -u
source "$(dirname "$0")/lib.sh"
build=$1
secs=${2:-600}
out=$(mktemp -d)
trap 'kill "$vpid" 2>/dev/null; rm -rf "$out"' EXIT
copy_program "$build" "$out"
(cd "$out" && exec ./app/varnok) 2>"$out/varnok.err" &
vpid=$!
win=$(wait_for_window)
sleep 5
hz=$(getconf CLK_TCK)

ticks() { awk '{ print $14 + $15 }' "/proc/$vpid/stat"; }
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$vpid/status"; }
per_thread() { for t in /proc/$vpid/task/*; do echo "${t##*/} $(cat "$t/comm" 2>/dev/null) $(awk '{ print $14 + $15 }' "$t/stat" 2>/dev/null)"; done; }
measure() { # WHAT
  local t0 t1 w0 w1
  per_thread | sort >"$out/threads0"
  t0=$(ticks); w0=$(date +%s.%N)
  sleep "$secs"
  t1=$(ticks); w1=$(date +%s.%N)
  per_thread | sort >"$out/threads1"
  awk -v a="$t0" -v b="$t1" -v w0="$w0" -v w1="$w1" -v hz="$hz" -v what="$1" -v rss="$(rss_mb)" \
    'BEGIN { printf "%-28s CPU %.3f %% of a core over %.0f s, RSS %s MB\n", what, 100 * (b - a) / hz / (w1 - w0), w1 - w0, rss }'
  join "$out/threads0" "$out/threads1" 2>/dev/null | awk -v hz="$hz" '$5 > $3 { printf "    thread %s %-16s %.2f s\n", $1, $2, ($5 - $3) / hz }'
}

measure "idle"

# The image wait: a template of random pixels (not on the screen), image detection on,
# waiting on, F6. Waiting is read with the colour condition: one start with it on (the
# pointer on the bare root window, where a click does nothing) keeps it for the next.
head -c $((32 * 32 * 3)) /dev/urandom >"$out/t.rgb"
convert -size 32x32 -depth 8 rgb:"$out/t.rgb" "$out/absent.png"
xdotool mousemove --window "$win" 222 22 click 1 # "Advanced"
sleep 0.5
xdotool mousemove --window "$win" 481 245 click 1 # Browse...
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
xdotool key ctrl+a type --delay 20 "$out/absent.png"
xdotool key Return
sleep 0.5
xdotool mousemove --window "$win" 39 186 click 1 # Wait indefinitely
xdotool mousemove --window "$win" 39 81 click 1  # Enable color condition
xdotool mousemove 5 5 key F6 sleep 0.5 key F7 sleep 0.5
xdotool mousemove --window "$win" 39 81 click 1  # colour off
xdotool mousemove --window "$win" 39 246 click 1 # Enable image detection
xdotool mousemove 5 5 key F6
sleep 5
measure "image wait, static screen"
xdotool key F7
