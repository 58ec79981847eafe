#!/usr/bin/env bash
# Makes the README's picture of the window from the real program on a private Xvfb.
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT]   (default: build, docs/screenshot.png)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
output=${2:-docs/screenshot.png}
[ -x "$build/src/varnok" ] || { echo "build the program first (make build)" >&2; exit 1; }
tests/e2e/xsession.sh -- bash -c '
  source tests/e2e/lib.sh "$1" "$2"
  start_varnok
  xdotool windowsize "$VARNOK_WIN" 660 550   # wide enough for the whole button row
  sleep 1
  import -window "$VARNOK_WIN" "$3"
' _ "$build/src/varnok" "$build/tests/click_counter" "$PWD/$output"
echo "wrote $output"
