#!/usr/bin/env bash
# The image check's cost next to a Python program's in the same X session (1920x1080):
# Varnok's gate, then PIL + OpenCV with glibc's default allocator, then with large
# allocations kept (as Varnok keeps them).
# Usage: tests/e2e/xsession.sh --size 1920x1080 -- bash bench/gate_peers.sh BUILD [ROUNDS]
set -eu
build=$1
rounds=${2:-10}
"$build/bench/bench_gate_cost" "$rounds" | grep -E '^screen|full re-match'
/usr/bin/python3 "$(dirname "$0")/peer_gate.py" "$rounds" "python, default"
GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456 \
  /usr/bin/python3 "$(dirname "$0")/peer_gate.py" "$rounds" "python, malloc-tuned"
