#!/usr/bin/env bash
# Profiles through the real dialogs: a profile saved from the page appears in the list;
# after the form is changed, loading it restores the form (saved again under another
# name, it gives the same file).
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_varnok
xdotool windowsize "$VARNOK_WIN" 600 800
sleep 0.5
save_as() {
  click_in_window 81 384                      # "Save Profile"
  answer_dialog "Save Profile" "$1"
  answer_dialog Profile ""                    # "Profile '...' saved."
}

type_into 360 82 250
click_in_window 289 161                      # "Repeat"
type_into 384 161 7
save_as fast
[ -f "$E2E_DIR/app/profile_fast.ini" ] || fail "profile_fast.ini was not written"
grep -qx 'ms = 250' "$E2E_DIR/app/profile_fast.ini" || fail "the profile does not hold ms = 250"

type_into 360 82 999
click_in_window 289 191                      # "Repeat until stopped"
click_in_window 300 372                      # the list's first row, "Default"...
xdotool key Down                             # ... and the next one, "fast"
click_in_window 191 384                      # "Load Profile"
answer_dialog Profile ""                     # "Profile 'fast' loaded."
save_as check
cmp -s "$E2E_DIR/app/profile_fast.ini" "$E2E_DIR/app/profile_check.ini" \
  || { diff "$E2E_DIR/app/profile_fast.ini" "$E2E_DIR/app/profile_check.ini"; fail "loading did not restore the form"; }
echo "ok: saved, listed, loaded"
