#!/usr/bin/env bash
# The program's exit codes and first lines for every kind of command line, with no
# display and nothing running: --help and --version answer, a wrong line is refused with
# one line of usage, a command finds nothing running.
# Usage: cli_exit_codes.sh VARNOK
set -u
varnok=$1
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
failed=0
while IFS='|' read -r args code first; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" "$varnok" $args 2>&1)
  got=$?
  line=$(head -n1 <<<"$out")
  lines=$(grep -c . <<<"$out")
  if [ "$got" != "$code" ] || [[ "$line" != "$first"* ]]; then
    echo "FAIL: varnok $args: status $got, first line '$line' (expected $code, '$first...')"
    failed=1
  elif [ "$code" = 2 ] && [ "$lines" != 1 ]; then
    echo "FAIL: varnok $args: $lines lines for a wrong command line"
    failed=1
  fi
done <<'CASES'
--help|0|Usage: varnok [OPTION]
--version|0|Varnok 1.2 (build
--toggle|1|varnok: not running
--start|1|varnok: not running
--stop|1|varnok: not running
--stealth|1|varnok: not running
--profile fast|1|varnok: not running
--status|1|varnok: not running
--quit|1|varnok: not running
--bogus|2|varnok: unknown option: --bogus; usage: varnok [--toggle
--profile|2|varnok: --profile needs a profile's name; usage:
--toggle --stop|2|varnok: one command at a time; usage:
--help --version|2|varnok: one command at a time; usage:
-h|2|varnok: unknown option: -h; usage:
|1|varnok: cannot start
--show|1|varnok: cannot start
CASES
# The socket folder of another user is refused before anything is sent.
# (The program is copied where that user can run it.)
if [ "$(id -u)" -eq 0 ]; then
  reach=$(mktemp -d)
  chmod 755 "$reach"
  cp "$varnok" "$reach/"
  out=$(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env env XDG_RUNTIME_DIR="$runtime" "$reach/varnok" --status 2>&1)
  got=$?
  [ "$got" = 1 ] && [[ "$out" == *"another user owns it"* ]] ||
    { echo "FAIL: another user's folder: status $got, '$out'"; failed=1; }
  rm -rf "$reach"
fi
[ "$failed" = 0 ] && echo "ok: every command line"
exit "$failed"
