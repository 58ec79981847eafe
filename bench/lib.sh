# Helpers shared by the benchmark scripts (sourced; run inside tests/e2e/xsession.sh).

# copy_program BUILD_DIR DIR: the program and its icon in DIR/app, so that it runs from a
# folder of its own with its own settings file.
copy_program() {
  mkdir -p "$2/app"
  cp "$1/src/varnok" "$1/src/tamsel.ico" "$1"/src/libvarnok_*.so "$2/app/"
}

# wait_for_window: waits (up to 10 s) for the main window and prints its id.
wait_for_window() {
  for _ in $(seq 100); do xdotool search --name '^Varnok v1\.2$' >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool search --name '^Varnok v1\.2$' | head -n1
}

# start_counter BUILD_DIR OUT ARGS...: starts the click counter (ARGS: X Y W H [--focus])
# writing to OUT; sets counter_pid and the counter's cx cy cw ch once it is ready.
start_counter() {
  local build=$1 out=$2
  shift 2
  "$build/tests/click_counter" "$@" >"$out" 2>&1 &
  counter_pid=$!
  for _ in $(seq 50); do grep -q '^ready' "$out" && break; sleep 0.1; done
  read -r _ cx cy cw ch < <(grep '^ready' "$out")
}

# press_rate NAME COUNTER_OUT [COUNTED]: one line for a run counted by the Wayland counter
# (lines "press BUTTON X Y MS"): presses, the rate between the first and the last, and the
# gaps' p50 and p99; COUNTED, when given, is what the program counted.
press_rate() {
  awk '/^press/ { if (n) print $5 - t; t = $5; n++ }' "$2" | sort -n |
    awk -v name="$1" -v counted="${3:-}" '{ g[NR] = $1; sum += $1 }
    END {
      if (NR < 1) { printf "%-28s no clicks\n", name; exit }
      printf "%-28s %6d clicks%s  %7.2f clicks/s  gap p50 %d ms  p99 %d ms\n", name, NR + 1,
        counted == "" ? "" : " (" counted " counted)", 1000 * NR / sum,
        g[int(NR * 0.50 + 0.5)], g[int(NR * 0.99 + 0.5)]
    }'
}
