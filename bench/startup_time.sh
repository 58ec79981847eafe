#!/usr/bin/env bash
# Time from exec to the window being viewable, over RUNS starts, each from a fresh folder
# with no settings file; then the same for a bare Qt Widgets window, the floor that Qt's
# own start sets. bench_window_probe starts the program and watches the window over one
# X connection (no process started per reading).
# Usage (inside tests/e2e/xsession.sh): startup_time.sh BUILD_DIR [RUNS]
set -u
source "$(dirname "$0")/lib.sh"
build=$(realpath "$1")
runs=${2:-10}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
probe=$build/bench/bench_window_probe

summary() { # WHAT: reads milliseconds, one per line
  sort -n | awk -v what="$1" '{ v[NR] = $1 }
    END { printf "%s: median %.1f ms, min %.1f ms, max %.1f ms over %d starts\n", what, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

for _ in $(seq "$runs"); do
  rm -rf "$out/run"
  copy_program "$build" "$out/run"
  (cd "$out/run" && "$probe" 'Varnok v1.2' ./app/varnok 2>/dev/null)
  sleep 0.5
done | summary "exec to viewable window"
for _ in $(seq "$runs"); do
  "$probe" 'Bare Qt window' "$build/bench/bench_bare_qt_window" 2>/dev/null
  sleep 0.5
done | summary "a bare Qt window, the same way"
