#!/usr/bin/env bash
# Runs every benchmark; see docs/PERFORMANCE.md for what they show.
# Usage: bench/run-benchmarks.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/install-deps.sh --bench
tests/e2e/xsession.sh -- bash bench/click_rate.sh "$build" 12
tests/e2e/xsession.sh -- bash bench/hotkey_latency.sh "$build" 50
tests/e2e/xsession.sh -- "$build/bench/bench_ui_load" 10
tests/e2e/xsession.sh -- bash bench/macro_replay.sh "$build"
tests/e2e/xsession.sh --size 1920x1080 -- "$build/bench/bench_gate_cost" 10
tests/e2e/xsession.sh --size 1920x1080 -- bash bench/gate_peers.sh "$build" 10
tests/e2e/xsession.sh -- bash bench/macro_import.sh "$build"
tests/e2e/xsession.sh --size 1920x1080 -- bash bench/live_screen.sh "$build" 10
tests/e2e/xsession.sh -- bash bench/startup_time.sh "$build" 10
tests/e2e/swaysession.sh --size 1920x1080 -- bash bench/wayland_rates.sh "$build" 12
