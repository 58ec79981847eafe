#!/usr/bin/env bash
# Macros for real: "Record", presses anywhere, "Stop Rec" and "Export" through the file
# dialog store exactly the presses (wheel turns and releases store nothing), the last
# one on "Stop Rec"; a left press under swapped buttons is stored and replayed as left,
# and a mapping swapped during a recording names each press as windows saw it;
# "Play" keeps the recorded gaps; F7 during a wait lets exactly one more click through;
# export, import, export gives the same bytes; an x beyond the screen clicks at its edge.
source "$(dirname "$0")/lib.sh" "$1" "$2"

SCREEN_W=$(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1] }')
start_counter $((SCREEN_W - 400)) 200 400 400
start_varnok
xdotool mousemove --window "$VARNOK_WIN" 136 22 click 1 # the "Macros" page
sleep 0.3

# press_button NAME [XDOTOOL_BUTTON]: presses a button of the "Macros" page.
press_button() {
  local x y
  case "$1" in
    Record) x=72 y=84 ;;
    "Stop Rec") x=162 y=84 ;;
    Play) x=252 y=84 ;;
    Export) x=72 y=289 ;;
    Import) x=162 y=289 ;;
  esac
  xdotool mousemove --window "$VARNOK_WIN" $x $y click "${2:-1}"
}
export_to() {
  press_button Export
  answer_dialog "Save As" "$1"
  answer_dialog Export ""
}
import_from() {
  press_button Import
  answer_dialog Open "$1"
  answer_dialog Import ""
}
# actions FILE: one line per action, its members as "name value" pairs.
actions() { sed 's/^\[{//; s/}\]$//; s/}, {/\n/g' "$1" | sed 's/"\([a-z]*\)": /\1 /g; s/, / /g; s/"//g'; }
field() { awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }' <<<"$1"; }

# 1. Twenty rounds of three presses, a wheel turn, then "Stop Rec".
for round in $(seq 20); do
  press_button Record
  sleep 0.2
  for i in 1 2 3; do
    xdotool mousemove $((COUNTER_MID_X + i * 10)) $COUNTER_MID_Y click 1
  done
  xdotool click 4 click 5
  press_button "Stop Rec"
  read -r stop_x stop_y < <(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
  export_to "$E2E_DIR/round.varnokmacro"
  list=$(actions "$E2E_DIR/round.varnokmacro")
  [ "$(wc -l <<<"$list")" -eq 4 ] || fail "round $round: expected 4 actions: $(cat "$E2E_DIR/round.varnokmacro")"
  last=$(tail -n1 <<<"$list")
  [ "$(field "$last" button) $(field "$last" x) $(field "$last" y)" = "left $stop_x $stop_y" ] ||
    fail "round $round: the last action is not the press on Stop Rec ($stop_x,$stop_y): $last"
  [ "$(field "$(head -n1 <<<"$list")" delay)" = 0 ] || fail "round $round: first delay not 0"
done
echo "20 rounds of recording: ok"

# 2. Play keeps the recorded gaps: the counter's presses are as far apart as the delays.
press_button Record
sleep 0.2
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y click 1 sleep 0.3 click 1 sleep 0.45 click 1
press_button "Stop Rec"
export_to "$E2E_DIR/gaps.varnokmacro"
list=$(actions "$E2E_DIR/gaps.varnokmacro")
# gaps_kept: one playback; each gap is its delay, give or take what a busy machine adds
# to the delivery of one press (how close the player keeps them is measured by
# bench/macro_replay.sh, not here).
gaps_kept() {
  local before delay gap ok=0
  before=$(press_count)
  xdotool mousemove 0 0
  press_button Play
  wait_for 10 presses_above $((before + 2)) || fail "Play did not click the counter three times"
  awk -v b="$before" '/^press/ && ++n > b && n <= b + 3 { print $5 }' "$COUNTER_OUT" >"$E2E_DIR/played.txt"
  for i in 2 3; do
    delay=$(field "$(sed -n ${i}p <<<"$list")" delay)
    gap=$(($(sed -n ${i}p "$E2E_DIR/played.txt") - $(sed -n $((i - 1))p "$E2E_DIR/played.txt")))
    echo "action $i: delay $delay ms, played gap $gap ms"
    # The player never clicks before its delay; a press that reached the server late
    # (a busy machine) makes its gap look long and the next one short, by as much.
    # Generous bounds: whether the gaps are the delays' and not, say, all zero or
    # doubled; their precision is the benchmark's.
    [ $((gap - delay)) -ge -150 ] && [ $((gap - delay)) -le 1000 ] || ok=1
  done
  return $ok
}
gaps_kept || fail "the played gaps do not match the delays"

# 3. Export, import, export: the same bytes.
import_from "$E2E_DIR/gaps.varnokmacro"
export_to "$E2E_DIR/again.varnokmacro"
cmp "$E2E_DIR/gaps.varnokmacro" "$E2E_DIR/again.varnokmacro" || fail "export after import differs"

# 4. F7 during a 3 s wait: the waiting action still clicks, nothing after it.
y=$COUNTER_MID_Y
printf '[{"x": %d, "y": %d, "button": "left", "delay": 0}, {"x": %d, "y": %d, "button": "left", "delay": 3000}, {"x": %d, "y": %d, "button": "left", "delay": 100}]' \
  $COUNTER_MID_X $y $COUNTER_MID_X $y $COUNTER_MID_X $y >"$E2E_DIR/wait.varnokmacro"
import_from "$E2E_DIR/wait.varnokmacro"
before=$(press_count)
press_button Play
wait_for 5 presses_above "$before" || fail "the playback did not start"
xdotool key F7
sleep 4
[ "$(press_count)" -eq $((before + 2)) ] || fail "F7 during a wait: expected 2 clicks, got $(($(press_count) - before))"

# 5. An x beyond the screen clicks at its right edge (not wrapped to x 100).
printf '[{"x": 65636, "y": %d, "button": "left", "delay": 0}]' $y >"$E2E_DIR/far.varnokmacro"
import_from "$E2E_DIR/far.varnokmacro"
before=$(press_count)
press_button Play
wait_for 5 presses_above "$before" || fail "the far action did not click the counter"
last=$(grep '^press' "$COUNTER_OUT" | tail -n1)
[ "$(awk '{ print $3 }' <<<"$last")" = $((SCREEN_W - 1)) ] || fail "not at the right edge: $last"

# 6. Swapped buttons: a press that windows see as left is stored and replayed as left.
xmodmap -e "pointer = 3 2 1"
press_button Record 3
sleep 0.2
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y click 3
press_button "Stop Rec" 3
xmodmap -e "pointer = 1 2 3"
export_to "$E2E_DIR/swapped.varnokmacro"
[ "$(field "$(head -n1 <<<"$(actions "$E2E_DIR/swapped.varnokmacro")")" button)" = left ] ||
  fail "the left press was not stored as left: $(cat "$E2E_DIR/swapped.varnokmacro")"
xmodmap -e "pointer = 3 2 1"
before=$(press_count)
press_button Play 3
wait_for 5 presses_above "$before" || { xmodmap -e "pointer = 1 2 3"; fail "no replayed press"; }
sleep 0.5
xmodmap -e "pointer = 1 2 3"
played=$(awk -v b="$before" '/^press/ && ++n == b + 1' "$COUNTER_OUT")
[ "$(awk '{ print $2 }' <<<"$played")" = 1 ] || fail "replayed as another button: $played"

# 7. The mapping swapped during a recording: each press is named as windows saw it then.
press_button Record
sleep 0.2
xdotool mousemove $COUNTER_MID_X $COUNTER_MID_Y click 1   # left
xmodmap -e "pointer = 3 2 1"
sleep 0.2
xdotool click 1                                           # windows see right
xmodmap -e "pointer = 1 2 3"
sleep 0.2
xdotool click 1                                           # left again
press_button "Stop Rec"
export_to "$E2E_DIR/remapped.varnokmacro"
names=$(actions "$E2E_DIR/remapped.varnokmacro" | head -n3 | while read -r line; do field "$line" button; done | tr '\n' ' ')
[ "$names" = "left right left " ] || fail "presses named by another mapping: $names"
echo "ok: recording, export, import, play, stop, swapped buttons, a mapping changed while recording"
