#!/usr/bin/env bash
# Time from exec to the window being viewable, over RUNS starts (each from its own
# folder with no settings file): the viewable window is polled with xdotool, whose own
# start adds a few milliseconds to each reading.
# Usage (inside tests/e2e/xsession.sh): startup_time.sh BUILD_DIR [RUNS]
set -u
source "$(dirname "$0")/lib.sh"
build=$1
runs=${2:-10}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
copy_program "$build" "$out"
for i in $(seq "$runs"); do
  t0=$(date +%s%N)
  "$out/app/varnok" 2>/dev/null &
  pid=$!
  until xdotool search --onlyvisible --name '^Varnok v1\.2$' >/dev/null 2>&1; do :; done
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
  kill "$pid"; wait "$pid" 2>/dev/null
  sleep 0.5
done | sort -n >"$out/ms"
awk '{ v[NR] = $1 } END { printf "exec to viewable window: median %d ms, min %d ms, max %d ms over %d starts\n", v[int((NR + 1) / 2)], v[1], v[NR], NR }' "$out/ms"
