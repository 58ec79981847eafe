#!/usr/bin/env bash
# In a GNOME session (headless, through the desktop's portal): the condition gate's costs
# on the screen as the desktop sends it (bench_portal_gate_cost), the dialog answered as
# a user would. KDE's virtual screen sends empty frames here: GNOME only.
# Usage (inside tests/e2e/portalsession.sh): portal_gate.sh BUILD_DIR [ROUNDS]
set -u
build=$1
rounds=${2:-20}
out=$SESSION_WORK/gate.out
"$build/bench/bench_portal_gate_cost" "$rounds" >"$out" 2>&1 &
bench=$!
/usr/bin/python3 "$(dirname "$0")/../tests/e2e/portal_consent.py" share 60
wait $bench
status=$?
cat "$out"
exit $status
