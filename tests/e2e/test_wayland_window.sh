#!/usr/bin/env bash
# The window on a Wayland compositor, used as a user would (with a virtual pointer and
# keyboard): the location and colour pickers take their point on the full-screen still
# image, Escape keeps the form; "Save Profile" shows what they took; a run clicks at the
# picked point; "Record" says that recording needs an X11 session; an imported macro plays
# through the virtual pointer.
source "$(dirname "$0")/wl_lib.sh" "$1" "$2"

start_varnok
sway -q workspace 2
# The window floats at the top left, 600 by 800, over the counter. It was seen once in
# several runs laid out at the output's whole size after a pick (sway's doing or Qt's,
# not found): it is put back before each step that needs it.
place() {
  wait_for 10 sway -q '[app_id="varnok" title="^Varnok v1.2$"] floating enable, resize set 600 800, move position 0 0' ||
    fail "the window cannot be placed"
  sleep 0.3
}
place
start_counter --tiled --color 20c040
sleep 0.5
# at X Y: a press of the left button there
at() { inject layout 1280 1024 move "$1" "$2" click; sleep 0.3; }
page() {
  case "$1" in
    AutoClicker) at 55 22 ;;
    Macros) at 136 22 ;;
    Advanced) at 222 22 ;;
  esac
}
box_shown() { sway -t get_tree | grep -q "\"name\": \"$1\""; }
close_box() { # TITLE: the box is there; Return answers it
  wait_for 10 box_shown "$1" || fail "no \"$1\" box"
  inject key Return
  wait_for 10 eval "! box_shown '$1'" || fail "the \"$1\" box stayed"
}
# The pick window, once it covers the screen (it is mapped first, made full-screen next).
overlay_shown() { fullscreen_window "Varnok pick"; }
overlay_gone() { ! sway -t get_tree | grep -q '"name": "Varnok pick"'; }
type_text() { # TEXT: lower-case letters, digits, '/', '.', '-'
  local i c
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    case "$c" in
      /) c=slash ;;
      .) c=period ;;
      -) c=minus ;;
    esac
    inject key "$c"
  done
}
save_profile() { # NAME
  page AutoClicker
  at 81 384 # Save Profile
  wait_for 10 box_shown "Save Profile" || fail "no \"Save Profile\" dialog"
  type_text "$1"
  inject key Return
  close_box Profile
}

# 1. Location: a press on the still screen.
page AutoClicker
at 322 289 # Pick (F2)
close_box "Pick location"
wait_for 10 overlay_shown || fail "no full-screen pick window"
at 1000 300
wait_for 5 overlay_gone || fail "the pick window stayed after the press"

# 2. Colour: the pointer over the counter when the 3 s end.
place
page Advanced
at 281 110 # Pick (F3)
close_box "Pick color"
wait_for 10 overlay_shown || fail "no full-screen pick window for the colour"
inject layout 1280 1024 move 900 500
sleep 3
wait_for 5 overlay_gone || fail "the colour's pick window stayed after its wait"

# 3. Escape on the location's pick window keeps the form.
place
page AutoClicker
at 322 289
close_box "Pick location"
wait_for 10 overlay_shown || fail "no pick window the second time"
inject layout 1280 1024 move 700 700 key Escape
wait_for 5 overlay_gone || fail "Escape did not end the pick"

place
save_profile picked
p=$SETTINGS/profile_picked.ini
for want in "pos_x = 1000" "pos_y = 300" "pos_pick = True" "color_x = 900" "color_y = 500" "color_hex = #20c040"; do
  grep -qx "$want" "$p" || { cat "$p"; fail "the saved profile lacks '$want'"; }
done

# 4. A run at the picked point lands on the counter there (jitter is on: within 3 px).
: >"$COUNTER_OUT"
run_for 1
awk '/^press/ { n++; if ($3 < 997 || $3 > 1003 || $4 < 297 || $4 > 303) bad = 1 }
  END { exit (n == 0 || bad) }' "$COUNTER_OUT" ||
  fail "the run did not click at the picked point"

# 5. "Record": its line and its box, and nothing recorded.
page Macros
at 72 84 # Record
close_box Error
grep -q "cannot record: no Wayland protocol" "$E2E_DIR/varnok.err" || fail "no line for Record"
at 1000 600
at 1000 650

# 6. An imported macro plays its presses at their positions and with their delays.
mdir=/tmp/varnokwl$$
mkdir -p "$mdir"
chmod 755 "$mdir"
printf '%s' '[{"type": "click", "x": 900, "y": 200, "button": "left", "delay": 0},
 {"type": "click", "x": 1100, "y": 600, "button": "left", "delay": 400},
 {"type": "click", "x": 950, "y": 800, "button": "right", "delay": 200}]' >"$mdir/m.json"
chmod 644 "$mdir/m.json"
place
page Macros
at 162 289 # Import
wait_for 10 box_shown Open || { rm -rf "$mdir"; fail "no file dialog for Import"; }
type_text "$mdir/m.json"
inject key Return
close_box Import
rm -rf "$mdir"
: >"$COUNTER_OUT"
at 252 84 # Play
wait_for 10 presses_at_least 3 || fail "the macro played $(press_count) of its 3 presses"
grep '^press' "$COUNTER_OUT" | awk 'NR == 1 && !($2 == 1 && $3 == 900 && $4 == 200) { bad = 1 }
  NR == 2 && !($2 == 1 && $3 == 1100 && $4 == 600 && $5 - t >= 380) { bad = 1 }
  NR == 3 && !($2 == 3 && $3 == 950 && $4 == 800 && $5 - t >= 180) { bad = 1 }
  { t = $5 } END { exit (NR != 3 || bad) }' ||
  { grep '^press' "$COUNTER_OUT"; fail "the macro's presses are not where and when it says"; }
varnok --quit >/dev/null
wait "$VARNOK_PID"
[ "$(grep -c . "$E2E_DIR/varnok.err")" -eq 1 ] || fail "more than Record's line on the error output"
echo "ok: pickers on the still screen, Save Profile, Record's refusal, a macro played on a Wayland compositor"
