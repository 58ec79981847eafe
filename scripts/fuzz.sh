#!/usr/bin/env bash
# The fuzz targets (fuzz/), built with clang and libFuzzer in their own folder.
#   fuzz.sh replay      runs every target once over its seed corpus (seconds)
#   fuzz.sh run [RUNS]  fuzzes every target for RUNS executions (10,000,000 unless
#                       given), from a working copy of its seeds; findings in build-fuzz/
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-replay}
runs=${2:-10000000}
targets=(ini macro number_text integer channel)

bash scripts/install-deps.sh --fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARNOK_FUZZ=ON -DVARNOK_TESTS=OFF -DVARNOK_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
case "$mode" in
  replay)
    for t in "${targets[@]}"; do
      build-fuzz/fuzz/fuzz_$t fuzz/corpus/$t/* 2>"build-fuzz/replay_$t.log" ||
        { cat "build-fuzz/replay_$t.log" >&2; echo "fuzz replay: $t failed" >&2; exit 1; }
      echo "fuzz replay: $t: $(ls fuzz/corpus/$t | wc -l) seeds ok"
    done
    ;;
  run)
    for t in "${targets[@]}"; do
      work="build-fuzz/corpus/$t"
      mkdir -p "$work" build-fuzz/findings
      start=$(date +%s)
      build-fuzz/fuzz/fuzz_$t -runs="$runs" -print_final_stats=1 \
        -artifact_prefix=build-fuzz/findings/"$t"- "$work" fuzz/corpus/$t 2>"build-fuzz/fuzz_$t.log" ||
        { tail -n 30 "build-fuzz/fuzz_$t.log" >&2; echo "fuzz: $t found a fault" >&2; exit 1; }
      secs=$(($(date +%s) - start))
      execs=$(awk '/stat::number_of_executed_units/ { print $2 }' "build-fuzz/fuzz_$t.log")
      echo "fuzz: $t: $execs executions in ${secs} s ($((execs / (secs > 0 ? secs : 1))) /s), corpus $(ls "$work" | wc -l) inputs, no finding"
    done
    ;;
  *) echo "usage: fuzz.sh replay | run [RUNS]" >&2; exit 2 ;;
esac
