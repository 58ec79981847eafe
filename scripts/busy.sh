#!/usr/bin/env bash
# busy.sh [-n N] -- COMMAND...: runs COMMAND while N processes (2 unless given) keep the
# cores busy, as other programs on a user's machine do; ends them afterwards and keeps
# the command's exit status.
set -u
n=2
if [ "${1:-}" = -n ]; then n=$2; shift 2; fi
[ "${1:-}" = -- ] && shift
pids=()
for _ in $(seq "$n"); do
  bash -c 'while :; do :; done' &
  pids+=($!)
done
trap 'kill "${pids[@]}" 2>/dev/null' EXIT
"$@"
