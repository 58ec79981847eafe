#!/usr/bin/env bash
# Saves cut short by SIGKILL, ROUNDS times (300 unless given): after every kill, each of
# the settings file, the profile and the macro export holds exactly one of its two
# versions (none goes missing), and the profile list shows
# nothing but "Default" and the profile, whatever temporaries the kills left behind.
# Usage: kill_saves.sh SAVE_LOOP_BINARY [ROUNDS]
set -u
harness=$1
rounds=${2:-300}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/app" "$dir/versions"
"$harness" --versions "$dir/versions" || { echo "FAIL: the harness did not write the versions"; exit 1; }
files=(Varnok.ini profile_kept.ini export.varnokmacro)

# One whole save first: every file exists from then on. Its time (start-up included, much
# longer in a sanitizer build) sets how late a kill may come: up to two saves in.
t0=$(date +%s%N)
"$harness" --once "$dir/app" || { echo "FAIL: the first save failed"; exit 1; }
window=$((($(date +%s%N) - t0) * 2 / 1000000))
[ "$window" -ge 120 ] || window=120
echo "one save takes about $((window / 2)) ms; kills come within $window ms"

RANDOM=$$
for round in $(seq "$rounds"); do
  "$harness" --loop "$dir/app" &
  pid=$!
  # A kill at a random moment: anywhere from start-up to a few saves in.
  sleep "$(awk -v ms=$((RANDOM % window)) 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  for f in "${files[@]}"; do
    [ -e "$dir/app/$f" ] || { echo "FAIL: round $round: $f went missing"; exit 1; }
    cmp -s "$dir/app/$f" "$dir/versions/$f.0" || cmp -s "$dir/app/$f" "$dir/versions/$f.1" ||
      { echo "FAIL: round $round: $f holds neither version ($(stat -c %s "$dir/app/$f") bytes)"; exit 1; }
  done
  list=$("$harness" --list "$dir/app" | tr '\n' ' ')
  case "$list" in
    "Default " | "Default kept ") ;;
    *) echo "FAIL: round $round: the profile list is \"$list\""; exit 1 ;;
  esac
done
left=$(find "$dir/app" -name '.varnok-save-*' | wc -l)
echo "ok: $rounds kills, every file whole; $left temporaries left behind, none listed"
