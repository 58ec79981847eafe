#!/usr/bin/env bash
# Runs every benchmark; see docs/PERFORMANCE.md for what they show.
set -eu
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
if ! /usr/bin/python3 -c 'import pynput' 2>/dev/null; then
  bash -c 'apt-get install -y --no-install-recommends python3-pynput' >/dev/null 2>&1 || true
fi
tests/e2e/xsession.sh -- bash bench/click_rate.sh build 12
tests/e2e/xsession.sh -- bash bench/hotkey_latency.sh build 50
tests/e2e/xsession.sh -- build/bench/bench_ui_load 10
