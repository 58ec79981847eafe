#!/usr/bin/env bash
# Clicks on a Wayland compositor (headless sway), counted by a Wayland client: runs
# started from the command line at a fixed point and at the pointer, with and without
# jitter; double clicks and bursts; a repeat count; anti-AFK's moves and key taps; the
# colour and image conditions over what the counter paints; nothing on the error output;
# VARNOK_BACKEND refused when it cannot be; the compositor gone ends the program.
source "$(dirname "$0")/wl_lib.sh" "$1" "$2"

# A picture for the image condition: noise, so that it is found in one place only.
convert -size 64x48 xc: +noise Random -depth 8 "$E2E_DIR/picture.ppm" 2>/dev/null ||
  fail "cannot make a picture"
convert "$E2E_DIR/picture.ppm" "$E2E_DIR/template.png"
convert -seed 3 -size 64x48 xc: +noise Random -depth 8 "$E2E_DIR/absent.png"
chmod 644 "$E2E_DIR"/*.p?m "$E2E_DIR"/*.png

common=(jitter=False repeat_infinite=True ms=100)
write_profile fixed "${common[@]}" pos_pick=True pos_x=300 pos_y=200
write_profile fixed_jitter jitter=True ms=100 pos_pick=True pos_x=300 pos_y=200
write_profile cursor "${common[@]}" pos_pick=False
write_profile double jitter=False ms=400 pos_pick=True pos_x=500 pos_y=400 click_type=Double
write_profile burst jitter=False ms=500 pos_pick=True pos_x=500 pos_y=400 burst=3
write_profile five jitter=False ms=50 repeat_infinite=False repeat_count=5 pos_pick=True pos_x=640 pos_y=360
write_profile afk jitter=False ms=10 repeat_infinite=False repeat_count=200 pos_pick=False anti_afk=True
write_profile colour "${common[@]}" pos_pick=True pos_x=700 pos_y=600 color_cond=True color_x=20 color_y=20 color_hex='#20c040'
write_profile colour_absent "${common[@]}" pos_pick=True pos_x=700 pos_y=600 color_cond=True color_x=20 color_y=20 color_hex='#ff0000'
write_profile colour_wait "${common[@]}" pos_pick=True pos_x=700 pos_y=600 color_cond=True color_x=20 color_y=20 color_hex='#ff0000' wait_indef=True
write_profile image "${common[@]}" pos_pick=True pos_x=700 pos_y=600 image_cond=True "template_path=$E2E_DIR/template.png"
write_profile image_absent "${common[@]}" pos_pick=True pos_x=700 pos_y=600 image_cond=True "template_path=$E2E_DIR/absent.png"

# VARNOK_BACKEND: a backend that cannot start, or no backend at all, is one line and
# status 1; "wayland" is what runs below.
forced() { # VALUE EXPECTED-PART
  local rc=0
  $AS_SWAY_USER VARNOK_BACKEND="$1" "$WL_BIN/varnok" >/dev/null 2>"$E2E_DIR/forced.err" || rc=$?
  [ "$rc" -eq 1 ] || fail "VARNOK_BACKEND=$1: status $rc"
  [ "$(grep -c . "$E2E_DIR/forced.err")" -eq 1 ] && grep -q "$2" "$E2E_DIR/forced.err" ||
    { cat "$E2E_DIR/forced.err"; fail "VARNOK_BACKEND=$1: not the one line expected"; }
}
forced x11 "cannot start: cannot open the X display"
forced gtk 'cannot start: VARNOK_BACKEND must be x11, wayland or portal, not "gtk"'

start_varnok VARNOK_BACKEND=wayland
start_counter --color 20c040 --picture "$E2E_DIR/picture.ppm" 900 300

# presses_all_at X Y TOLERANCE: every press so far within TOLERANCE of (X, Y).
presses_all_at() {
  awk -v x="$1" -v y="$2" -v t="$3" '/^press/ { n++; dx = $3 - x; dy = $4 - y;
    if (dx < -t || dx > t || dy < -t || dy > t) { print "press at " $3 " " $4; bad = 1 } }
    END { exit (n == 0 || bad) }' "$COUNTER_OUT"
}

# 1. A fixed point, exact; then with jitter, within 3 pixels.
use_profile fixed
run_for 1
presses_all_at 300 200 0 || fail "fixed point: presses elsewhere"
[ "$(press_count)" -ge 5 ] || fail "fixed point: only $(press_count) presses in 1 s at 100 ms"
: >"$COUNTER_OUT"
use_profile fixed_jitter
run_for 1.5
presses_all_at 300 200 3 || fail "jitter: a press farther than 3 px"
[ "$(awk '/^press/ { print $3, $4 }' "$COUNTER_OUT" | sort -u | wc -l)" -gt 1 ] ||
  fail "jitter: every press at one point"

# 2. At the pointer: it is where the last fixed-point click left it, give or take jitter.
read -r _ _ lx ly _ < <(grep '^press' "$COUNTER_OUT" | tail -n1)
: >"$COUNTER_OUT"
use_profile cursor
run_for 1
presses_all_at "$lx" "$ly" 0 || fail "at the pointer: presses moved from ($lx, $ly)"

# 3. A double click is two presses close together; a burst of 3, three.
groups() { # GAP_MS: sizes of the groups of presses less than GAP_MS apart
  awk -v g="$1" '/^press/ { if (n && $5 - last >= g) { print n; n = 0 } n++; last = $5 }
    END { if (n) print n }' "$COUNTER_OUT" | sort -u | tr '\n' ' '
}
: >"$COUNTER_OUT"
use_profile double
run_for 1.9
[ "$(groups 250)" = "2 " ] || fail "double: groups of '$(groups 250)' presses"
: >"$COUNTER_OUT"
use_profile burst
run_for 2.3
[ "$(groups 300)" = "3 " ] || fail "burst: groups of '$(groups 300)' presses"

# 4. A repeat count of 5: five presses, and the run ends by itself.
: >"$COUNTER_OUT"
use_profile five
varnok --toggle >/dev/null
wait_for 10 presses_at_least 5 || fail "repeat 5: only $(press_count) presses"
wait_for 5 status_is Stopped || fail "repeat 5: the run did not end"
sleep 0.5
[ "$(press_count)" -eq 5 ] || fail "repeat 5: $(press_count) presses"

# 5. Anti-AFK over 200 actions: moves away from the click point, and Shift or Alt taps.
: >"$COUNTER_OUT"
use_profile afk
varnok --toggle >/dev/null
wait_for 30 status_is Stopped || fail "anti-AFK: the 200 actions did not end"
[ "$(press_count)" -eq 200 ] || fail "anti-AFK: $(press_count) presses"
[ "$(awk '/^press/ { print $3, $4 }' "$COUNTER_OUT" | sort -u | wc -l)" -gt 1 ] ||
  fail "anti-AFK: the pointer never moved"
grep -Eq '^key (42|56) ' "$COUNTER_OUT" || fail "anti-AFK: no Shift or Alt tap reached the counter"

# 6. The colour condition on the counter's painted colour: present, absent (waiting off
# and on: no press either way).
: >"$COUNTER_OUT"
use_profile colour
run_for 1
presses_all_at 700 600 0 || fail "colour present: no presses"
for p in colour_absent colour_wait; do
  : >"$COUNTER_OUT"
  use_profile $p
  varnok --toggle >/dev/null
  sleep 1.5
  [ "$(press_count)" -eq 0 ] || fail "$p: $(press_count) presses"
  varnok --stop >/dev/null
  wait_for 5 status_is Stopped || fail "$p: --stop did not stop"
done

# 7. The image condition on the counter's picture: found, and not found.
: >"$COUNTER_OUT"
use_profile image
run_for 1.5
presses_all_at 700 600 0 || fail "image present: no presses"
: >"$COUNTER_OUT"
use_profile image_absent
varnok --toggle >/dev/null
sleep 1.5
[ "$(press_count)" -eq 0 ] || fail "image absent: $(press_count) presses"
varnok --stop >/dev/null
wait_for 5 status_is Stopped || fail "image absent: --stop did not stop"

# Nothing on the error output (sway binds the hotkeys: no line for them either).
grep . "$E2E_DIR/varnok.err" && fail "unexpected lines on the error output"

# 8. The compositor goes away during a run: one line, status 1, as for a lost X server;
# the settings are saved first, as "Exit" saves them.
: >"$COUNTER_OUT"
rm -f "$SETTINGS/Varnok.ini"
use_profile fixed
varnok --toggle >/dev/null
wait_for 5 presses_at_least 3 || fail "no run before the compositor went"
kill -9 "$SWAY_PID"
rc=0
wait "$VARNOK_PID" || rc=$?
[ "$rc" -eq 1 ] || fail "the compositor gone: status $rc"
[ "$(grep -c . "$E2E_DIR/varnok.err")" -eq 1 ] &&
  grep -q "lost the connection to the Wayland compositor" "$E2E_DIR/varnok.err" ||
  fail "the compositor gone: not the one line"
[ -f "$SETTINGS/Varnok.ini" ] || fail "the compositor gone: the settings were not saved"
echo "ok: clicks, conditions and anti-AFK on a Wayland compositor; its loss ends the run"
