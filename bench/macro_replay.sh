#!/usr/bin/env bash
# Replay accuracy of the macro player: for delays of 10, 12.5, 100 and 1000 ms, the
# played gap between two clicks at the counter minus the action's delay, per action.
# Usage (inside tests/e2e/xsession.sh): macro_replay.sh BUILD_DIR
set -u
source "$(dirname "$0")/lib.sh"
build=$1
out=$(mktemp -d)
start_counter "$build" "$out/counter.out" 100 100 400 400
sleep 0.3
printf '%-8s %7s %10s %10s %10s\n' delay actions "error p50" "error p99" "max |err|"
for spec in "10 500" "12.5 400" "100 100" "1000 20"; do
  read -r delay count <<<"$spec"
  before=$(grep -c '^press' "$out/counter.out")
  "$build/bench/bench_macro_replay" $((cx + cw / 2)) $((cy + ch / 2)) "$delay" "$count"
  sleep 0.3
  grep '^press' "$out/counter.out" | tail -n +$((before + 1)) |
    awk -v d="$delay" 'NR > 1 { print $5 - t - d } { t = $5 }' | sort -g >"$out/err.txt"
  awk -v d="$delay" '
    { e[NR] = $1; a = $1 < 0 ? -$1 : $1; if (a > m) m = a }
    END { printf "%-8s %7d %8.1f ms %8.1f ms %8.1f ms\n", d " ms", NR, e[int(NR * 0.5 + 0.5)], e[int(NR * 0.99 + 0.5)], m }' "$out/err.txt"
done
kill "$counter_pid"
rm -rf "$out"
