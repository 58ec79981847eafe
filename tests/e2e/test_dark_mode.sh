#!/usr/bin/env bash
# "Dark Mode" recolours the window, the button row and the status bar, but not the Live
# CPS frame: its caption and its inside look the same on the screen before and after.
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_varnok
xdotool windowsize "$VARNOK_WIN" 700 550 # wide enough to show the whole "Dark Mode" button
sleep 0.5
# region NAME: the Live CPS caption and a strip of the frame's inside, and one pixel of
# the window's own background between the blocks, from a capture of the window alone.
capture() {
  import -window "$VARNOK_WIN" "$E2E_DIR/$1.png"
  convert "$E2E_DIR/$1.png" -crop 120x28+10+333 +repage "$E2E_DIR/$1-caption.png"
  convert "$E2E_DIR/$1.png" -format '%[pixel:p{5,340}]' info:
}
before_bg=$(capture before)
xdotool mousemove --window "$VARNOK_WIN" 600 $BTN_ROW_Y click 1
sleep 1
after_bg=$(capture after)
echo "window background: $before_bg -> $after_bg"
[ "$before_bg" != "$after_bg" ] || fail "the window was not recoloured"
diff_px=$(compare -metric AE "$E2E_DIR/before-caption.png" "$E2E_DIR/after-caption.png" null: 2>&1)
[ "$diff_px" = 0 ] || fail "the Live CPS caption and frame changed in $diff_px pixels"
# The caption is there to be read: its crop holds dark text pixels.
dark=$(convert "$E2E_DIR/after-caption.png" -colorspace gray -threshold 50% -format '%[fx:int(w*h*(1-mean))]' info:)
[ "$dark" -gt 20 ] || fail "no caption text in the frame ($dark dark pixels)"
echo "ok: dark mode leaves the Live CPS frame as it was"
