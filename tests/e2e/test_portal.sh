#!/usr/bin/env bash
# Clicks in a GNOME or KDE Plasma Wayland session through the desktop's remote desktop
# portal (headless mutter or kwin), counted by a Wayland client: the wlroots backend
# refused there; on GNOME, consent declined, or the screen shared without remote
# interaction (a box, the reason on the error output, nothing clicks); consent given (KDE
# asks nothing of a program that is not sandboxed): a run at 10 ms at a fixed point lands
# every press it counts at that exact point, a run at the pointer with jitter moves it by
# at most 3 pixels a click; on GNOME, the colour and image conditions read the screen
# (KDE's virtual screen sends frames of black only here); on KDE, F6 and F7 as the
# desktop's global shortcuts start and stop a run; --quit ends the program; on GNOME, a
# session the desktop ends during a run (through a portal of the test's own) stops it.
# Usage (inside portalsession.sh): test_portal.sh VARNOK WL_COUNTER
set -u
source "$(dirname "$0")/wait_for.sh"
consent=$(dirname "$0")/portal_consent.py
# The program in a folder of its own: its settings and profiles are kept beside it.
BIN=$SESSION_WORK/bin
mkdir -p "$BIN"
cp "$1" "$(dirname "$1")"/libvarnok_*.so "$(dirname "$1")/tamsel.ico" "$BIN/"
counter=$2
COUNTER_OUT=$SESSION_WORK/counter.out
ERR=$SESSION_WORK/varnok.err
PIDS=()
trap 'kill "${PIDS[@]}" 2>/dev/null; wait 2>/dev/null' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$ERR" ] && { echo "--- varnok stderr:" >&2; cat "$ERR" >&2; }
  [ -f "$COUNTER_OUT" ] && { echo "--- counter, first and last lines:" >&2; head -n 6 "$COUNTER_OUT" >&2; tail -n 4 "$COUNTER_OUT" >&2; }
  # A screenshot, kept where the session's files are not removed.
  local shot
  shot=$(mktemp /tmp/varnok-gnome-failure.XXXXXX.png)
  /usr/bin/python3 "$(dirname "$0")/mutter_shot.py" "$shot" 2>/dev/null && echo "screenshot: $shot" >&2
  exit 1
}
varnok() { "$BIN/varnok" "$@"; }
status_is() { varnok --status 2>/dev/null | grep -q "^Status: $1"; }
clicks() { varnok --status | awk '{ print $3 }'; }
press_count() { grep -c '^press' "$COUNTER_OUT" || true; }
profile() { # NAME KEY=VALUE...
  local name=$1; shift
  { echo "[Profile]"; for kv in "$@"; do echo "${kv%%=*} = ${kv#*=}"; done; } >"$BIN/profile_$name.ini"
}
# start_varnok share|cancel: the program, its consent dialog answered so.
start_varnok() {
  : >"$ERR"
  "$BIN/varnok" >/dev/null 2>"$ERR" &
  VARNOK_PID=$!
  PIDS+=("$VARNOK_PID")
  if [ "$SESSION_DESKTOP" = gnome ]; then
    /usr/bin/python3 "$consent" "$1" 60 || fail "no consent dialog to answer"
  fi
  wait_for 20 varnok --status >/dev/null 2>&1 || fail "the program does not answer"
}
quit_varnok() {
  varnok --quit >/dev/null || fail "--quit refused"
  wait_for 10 eval '! kill -0 "$VARNOK_PID" 2>/dev/null' || fail "--quit left the program running"
  wait "$VARNOK_PID"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "the program ended with status $rc after --quit"
}
run_for() { # SECONDS
  varnok --toggle >/dev/null || fail "--toggle refused"
  wait_for 5 status_is Running || fail "no run after --toggle"
  sleep "$1"
  varnok --toggle >/dev/null
  wait_for 5 status_is Stopped || fail "the run did not stop"
}
presses_all_at() { # X Y TOLERANCE
  awk -v x="$1" -v y="$2" -v t="$3" '/^press/ { n++; dx = $3 - x; dy = $4 - y;
    if (dx < -t || dx > t || dy < -t || dy > t) { print "press at " $3 " " $4; bad = 1 } }
    END { exit (n == 0 || bad) }' "$COUNTER_OUT"
}

# 0. The wlroots backend cannot serve this compositor: forced, it is refused in one line.
rc=0
VARNOK_BACKEND=wayland "$BIN/varnok" >/dev/null 2>"$SESSION_WORK/forced.err" || rc=$?
[ "$rc" -eq 1 ] && [ "$(grep -c . "$SESSION_WORK/forced.err")" -eq 1 ] &&
  grep -q "cannot start: .*virtual pointer" "$SESSION_WORK/forced.err" ||
  { cat "$SESSION_WORK/forced.err"; fail "VARNOK_BACKEND=wayland on $SESSION_DESKTOP: status $rc"; }

# A picture for the image condition: noise, so that it is found in one place only.
convert -size 64x48 xc: +noise Random -depth 8 "$SESSION_WORK/picture.ppm" 2>/dev/null ||
  fail "cannot make a picture"
convert "$SESSION_WORK/picture.ppm" "$SESSION_WORK/template.png"
convert -seed 3 -size 64x48 xc: +noise Random -depth 8 "$SESSION_WORK/absent.png"

common=(jitter=False repeat_infinite=True ms=100 pos_pick=True pos_x=1200 pos_y=650)
profile colour "${common[@]}" color_cond=True color_x=20 color_y=20 color_hex='#20c040'
profile colour_absent "${common[@]}" color_cond=True color_x=20 color_y=20 color_hex='#ff0000'
profile image "${common[@]}" image_cond=True "template_path=$SESSION_WORK/template.png"
profile image_absent "${common[@]}" image_cond=True "template_path=$SESSION_WORK/absent.png"
profile fixed jitter=False repeat_infinite=True ms=10 pos_pick=True pos_x=1200 pos_y=650
profile cursor jitter=True repeat_infinite=True ms=50 pos_pick=False

"$counter" --color 20c040 --picture "$SESSION_WORK/picture.ppm" 1100 80 >>"$COUNTER_OUT" 2>&1 &
PIDS+=($!)
wait_for 10 grep -q '^ready [1-9][0-9][0-9]' "$COUNTER_OUT" || fail "the counter did not start"

if [ "$SESSION_DESKTOP" = gnome ]; then
# The user's own custom shortcut on GNOME, which Varnok's must leave as it is.
keys_schema=org.gnome.settings-daemon.plugins.media-keys
one_schema=$keys_schema.custom-keybinding
own=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/
if [ "$SESSION_DESKTOP" = gnome ]; then
  gsettings set "$keys_schema" custom-keybindings "['$own']" &&
    gsettings set "$one_schema:$own" name "'mine'" &&
    gsettings set "$one_schema:$own" command "'touch own'" &&
    gsettings set "$one_schema:$own" binding "'<Super>F6'" || fail "cannot set a custom shortcut"
fi

# 1. Consent declined: the reason said once, the box shown, a run clicks nothing, and the
# window still answers.
start_varnok cancel
wait_for 10 grep -q "cannot click: Clicking needs the desktop's permission." "$ERR" ||
  fail "a declined consent was not said"
varnok --profile fixed >/dev/null || fail "profile not loaded"
: >"$COUNTER_OUT"
run_for 1
[ "$(press_count)" -eq 0 ] || fail "declined, yet $(press_count) presses arrived"
quit_varnok

# The screen shared without remote interaction cannot click either.
start_varnok screen
wait_for 10 grep -q "cannot click: Clicking needs the desktop's permission." "$ERR" ||
  fail "a consent without remote interaction was not said"
quit_varnok
fi

# 2. Consent given: every press a 10 ms run counts arrives, at the exact point. Mutter
# finds the window under a moved pointer a while after the move (up to about 150 ms here):
# presses sent meanwhile go to the window that was under it. A first run takes the pointer
# there; the counted run begins with the pointer on the counter.
start_varnok share
varnok --profile fixed >/dev/null || fail "profile not loaded"
run_for 0.5
sleep 0.5
: >"$COUNTER_OUT"
run_for 2
n=$(clicks)
wait_for 10 eval '[ "$(press_count)" -ge "$n" ]' || true
[ "$n" -ge 20 ] || fail "only $n clicks in 2 s at 10 ms"
[ "$(press_count)" -eq "$n" ] || fail "$n clicks counted, $(press_count) presses arrived"
presses_all_at 1200 650 0 || fail "presses away from (1200, 650)"

# 3. At the pointer (where the last run left it), with jitter: each click moves the pointer
# from where it is by at most 3 pixels each way.
varnok --profile cursor >/dev/null || fail "profile not loaded"
: >"$COUNTER_OUT"
run_for 1.5
awk -v x=1200 -v y=650 '/^press/ { n++; dx = $3 - x; dy = $4 - y; x = $3; y = $4
    if (dx < -3 || dx > 3 || dy < -3 || dy > 3) bad = 1; if (dx || dy) moved = 1 }
    END { exit (n < 5 || bad || !moved) }' "$COUNTER_OUT" ||
  fail "at the pointer with jitter: not a walk of steps of at most 3 pixels"

if [ "$SESSION_DESKTOP" = gnome ]; then
# 4. The screen through the session: the colour and the image conditions click when the
# screen shows them and not otherwise.
for case in colour:1 colour_absent:0 image:1 image_absent:0; do
  varnok --profile "${case%:*}" >/dev/null || fail "profile ${case%:*} not loaded"
  : >"$COUNTER_OUT"
  run_for 1.5
  if [ "${case#*:}" = 1 ]; then
    [ "$(press_count)" -ge 3 ] || fail "${case%:*}: only $(press_count) presses"
  else
    [ "$(press_count)" -eq 0 ] || fail "${case%:*}: $(press_count) presses"
  fi
done
fi

# 5. GNOME: F6, F7 and F8 are custom shortcuts in the desktop's settings that run the
# program's command line (no headless GNOME runs them: the test runs the command a
# shortcut holds); the user's own custom shortcut is kept, and ours go at --quit.
if [ "$SESSION_DESKTOP" = gnome ]; then
  path=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/varnok-toggle/
  [ "$(gsettings get "$keys_schema" custom-keybindings)" = "['$own', '$path', '${path%toggle/}stop/', '${path%toggle/}stealth/']" ] ||
    fail "custom shortcuts: $(gsettings get "$keys_schema" custom-keybindings)"
  [ "$(gsettings get "$one_schema:$path" binding)" = "'F6'" ] || fail "the start shortcut is not F6"
  command=$(/usr/bin/python3 -c 'import ast, sys; print(ast.literal_eval(sys.argv[1]))' \
    "$(gsettings get "$one_schema:$path" command)")
  sh -c "$command" >/dev/null || fail "the start shortcut's command failed: $command"
  wait_for 10 status_is Running || fail "the start shortcut's command started no run"
  varnok --stop >/dev/null
  wait_for 10 status_is Stopped || fail "the run did not stop"
fi

# 6. KDE: F6 and F7 are the desktop's global shortcuts for Varnok: pressed (through a
# remote desktop session of the test's own, as a keyboard would), they start and stop a
# run.
if [ "$SESSION_DESKTOP" = kde ]; then
  keys=$(dirname "$0")/portal_keys.py
  /usr/bin/python3 "$keys" F6 || fail "cannot press F6"
  wait_for 10 status_is Running || fail "F6 started no run"
  /usr/bin/python3 "$keys" F7 || fail "cannot press F7"
  wait_for 10 status_is Stopped || fail "F7 did not stop the run"
fi

# 7. --quit ends it with status 0 (on GNOME, the user's own custom shortcut alone left).
quit_varnok
if [ "$SESSION_DESKTOP" = gnome ]; then
  [ "$(gsettings get "$keys_schema" custom-keybindings)" = "['$own']" ] ||
    fail "custom shortcuts after --quit: $(gsettings get "$keys_schema" custom-keybindings)"
  [ "$(gsettings get "$one_schema:$own" command)" = "'touch own'" ] || fail "the user's shortcut changed"
fi
grep -v "global hotkeys are off" "$ERR" | grep -q . && fail "unexpected error output"

# 8. Against a portal of the test's own, on a bus of its own (it prints each call and
# ends the session when told): what a headless GNOME of Debian 12 cannot show.
if [ "$SESSION_DESKTOP" = gnome ]; then
  bus_out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no bus of our own"
  fake_bus=$(sed -n 1p <<<"$bus_out")
  PIDS+=("$(sed -n 2p <<<"$bus_out")")
  FAKE_OUT=$SESSION_WORK/fake.out
  CONF=$SESSION_WORK/conf
  TOKEN=$CONF/varnok/remote-desktop-token
  # start_with_test_portal VERSION: the test's portal (remote desktop of that version) and
  # the program talking to it, once the program has asked for its session.
  start_with_test_portal() {
    rm -f "$SESSION_WORK/fake.ctl"
    mkfifo "$SESSION_WORK/fake.ctl"
    DBUS_SESSION_BUS_ADDRESS=$fake_bus "$(dirname "$counter")/fake_portal_service" --version "$1" \
      <"$SESSION_WORK/fake.ctl" >"$FAKE_OUT" 2>&1 &
    FAKE_PID=$!
    PIDS+=("$FAKE_PID")
    exec 4>"$SESSION_WORK/fake.ctl"
    wait_for 10 grep -q '^ready' "$FAKE_OUT" || fail "the test's portal did not start"
    : >"$ERR"
    DBUS_SESSION_BUS_ADDRESS=$fake_bus XDG_CURRENT_DESKTOP= XDG_CONFIG_HOME=$CONF "$BIN/varnok" \
      >/dev/null 2>"$ERR" &
    VARNOK_PID=$!
    PIDS+=("$VARNOK_PID")
    wait_for 20 varnok --status >/dev/null 2>&1 || fail "the program does not answer (test's portal)"
    wait_for 10 grep -q '^call Start' "$FAKE_OUT" || fail "no session asked of the test's portal"
  }
  stop_test_portal() {
    quit_varnok
    exec 4>&-
    kill "$FAKE_PID"
    wait "$FAKE_PID" 2>/dev/null
  }
  devices_call() { grep '^call SelectDevices' "$FAKE_OUT"; }

  # The session ended by the desktop during a run (as when the user stops it in the
  # shell): the run stops, one line says why, nothing more is sent.
  start_with_test_portal 1
  devices_call | grep -q persist_mode && fail "version 1 asked to persist: $(devices_call)"
  varnok --profile fixed >/dev/null || fail "profile not loaded"
  varnok --toggle >/dev/null || fail "--toggle refused"
  wait_for 10 grep -q '^call NotifyPointerButton 272 0' "$FAKE_OUT" || fail "no click reached the test's portal"
  echo close >&4
  wait_for 10 status_is Stopped || fail "the run went on after the desktop ended the session"
  wait_for 5 grep -q "cannot click: the desktop ended remote control" "$ERR" ||
    fail "the ended session was not said"
  sent=$(grep -c '^call Notify' "$FAKE_OUT")
  run_for 0.5
  [ "$(grep -c '^call Notify' "$FAKE_OUT")" -eq "$sent" ] || fail "input sent after the session ended"
  stop_test_portal
  [ -e "$TOKEN" ] && fail "a token was kept for version 1"

  # Version 2: the session persists; its token is kept for the user alone and offered at
  # the next start, then replaced by the new one; a token file others may read is ignored
  # with one line.
  start_with_test_portal 2
  devices_call | grep -q ' persist_mode=2' || fail "not asked to persist: $(devices_call)"
  devices_call | grep -q restore_token && fail "a token offered at the first start"
  wait_for 5 test -s "$TOKEN" || fail "no token kept"
  first=$(cat "$TOKEN")
  [[ "$first" == token-* ]] && [ "$(stat -c %a "$TOKEN")" = 600 ] ||
    fail "the token file: $(stat -c %a "$TOKEN") $first"
  stop_test_portal
  start_with_test_portal 2
  devices_call | grep -q " restore_token=$first" || fail "the kept token not offered: $(devices_call)"
  wait_for 5 eval '[ "$(cat "$TOKEN")" != "$first" ]' || fail "the token not replaced"
  stop_test_portal
  chmod 644 "$TOKEN"
  start_with_test_portal 2
  devices_call | grep -q restore_token && fail "a token others may read was offered"
  [ "$(grep -c "ignoring $TOKEN: others may read" "$ERR")" -eq 1 ] || fail "the ignored token was not said"
  wait_for 5 eval '[ "$(stat -c %a "$TOKEN")" = 600 ]' || fail "the new token is not the user's alone"
  stop_test_portal
fi
echo "$SESSION_DESKTOP portal: ok"
