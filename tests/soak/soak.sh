#!/usr/bin/env bash
# The long run, not part of any gate (make soak DURATION=SECONDS CHURN_ROUNDS=N):
#   1. DURATION seconds of a 10 ms run with jitter and anti-AFK at a fixed point on the
#      click counter, the graph and the labels live;
#   2. then, in the same process, DURATION seconds of an image-gated wait for a template
#      that is not on the static screen;
#   3. the churn test with CHURN_ROUNDS rounds, in a process of its own.
# Every 30 s: resident memory, threads, open files, X clients and resources; every minute
# the program itself logs its posted-work delays (VARNOK_UI_STATS). Passes when, after the
# first 5 minutes of each phase, resident memory grows by less than 1 MB and the other
# counts stay flat.
# Usage (inside tests/e2e/xsession.sh --size 1920x1080):
#   soak.sh VARNOK_BINARY CLICK_COUNTER_BINARY DURATION CHURN_ROUNDS
source "$(dirname "$0")/../e2e/lib.sh" "$1" "$2"
DURATION=$3
ROUNDS=$4
PAINTER_BIN="$(dirname "$COUNTER_BIN")/painter"
WARMUP=$((DURATION < 600 ? DURATION / 2 : 300))
SAMPLES="$E2E_DIR/samples.txt"
export VARNOK_UI_STATS="$E2E_DIR/ui_stats.txt"

start_counter 700 200 400 400
mkdir -p "$E2E_DIR/app"
head -c $((32 * 32 * 3)) /dev/urandom >"$E2E_DIR/t.rgb"
convert -size 32x32 -depth 8 rgb:"$E2E_DIR/t.rgb" "$E2E_DIR/absent.png"
profile() { # NAME IMAGE(True|False)
  cat >"$E2E_DIR/app/profile_$1.ini" <<PROFILE
[Profile]
ms = 10
repeat_infinite = True
pos_pick = True
pos_x = $COUNTER_MID_X
pos_y = $COUNTER_MID_Y
jitter = True
anti_afk = True
image_cond = $2
wait_indef = True
template_path = $E2E_DIR/absent.png

PROFILE
}
profile a_clicks False
profile b_wait True
start_varnok
xdotool windowsize "$VARNOK_WIN" 600 800
sleep 0.5
load_profile() { # ROW (1: the first after "Default")
  click_in_window 300 372
  for _ in $(seq "$1"); do xdotool key Down; done
  click_in_window 191 384
  answer_dialog Profile ""
}

sample() { # PHASE SECONDS
  echo "$1 $2 $(awk '/^VmRSS/ { print $2 }' /proc/$VARNOK_PID/status) $(ls /proc/$VARNOK_PID/task | wc -l) $(ls /proc/$VARNOK_PID/fd | wc -l) $(x_resources)" >>"$SAMPLES"
}
phase() { # NAME
  local start=$SECONDS
  while [ $((SECONDS - start)) -lt "$DURATION" ]; do
    sample "$1" $((SECONDS - start))
    kill -0 "$VARNOK_PID" || fail "the program ended during $1"
    sleep 30
  done
  sample "$1" $((SECONDS - start))
}
# judge PHASE: after the warm-up, RSS grows < 1 MB; threads, files, X stay as they were.
judge() {
  awk -v p="$1" -v w="$WARMUP" '
    $1 != p { next }
    $2 >= w && !seen { seen = 1; rss0 = $3; th = $4; fd = $5; xc = $6; xr = $7 }
    seen { last = $3; if ($4 != th || $5 != fd || $6 != xc || $7 != xr) flat = "no: " $0 }
    END {
      printf "%s: RSS %.1f MB after the warm-up, %.1f MB at the end (growth %+d kB); threads %d, files %d, X clients %d, X resources %d; %s\n",
        p, rss0 / 1024, last / 1024, last - rss0, th, fd, xc, xr, flat ? "not flat, " flat : "flat"
      exit (last - rss0 >= 1024 || flat) ? 1 : 0
    }' "$SAMPLES"
}

load_profile 1
xdotool key F6
wait_for 10 presses_above 10 || fail "the run did not start"
phase clicks
xdotool key F7
clicks=$(press_count)
load_profile 2
xdotool key F6
phase image_wait
xdotool key F7
[ "$(press_count)" -le $((clicks + 2)) ] || fail "clicks during the image wait"

echo "--- posted work (one line a minute: seconds, tasks, delay p50/p99/max in us, RSS kB)"
cat "$VARNOK_UI_STATS"
status=0
judge clicks || status=1
judge image_wait || status=1
echo "clicks made: $clicks"
kill "$VARNOK_PID"; wait "$VARNOK_PID" 2>/dev/null # the churn starts a program of its own

echo "--- churn, $ROUNDS rounds"
CHURN_ROUNDS=$ROUNDS bash "$(dirname "$0")/../e2e/test_churn.sh" "$VARNOK_BIN" "$COUNTER_BIN" || status=1
exit $status
