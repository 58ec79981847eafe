#!/usr/bin/env bash
# `make install` for one user into a folder of its own, with a valid menu entry and the
# command `varnok` in ~/.local/bin (whose manual page man finds from there); the
# installed program, started by that command from another working directory, keeps its
# Varnok.ini beside itself; a second install keeps it; `make uninstall` leaves only the user's files; a
# PREFIX that cannot be written installs nothing.
# Usage (inside xsession.sh --tray): test_install.sh VARNOK COUNTER SOURCE_DIR BUILD_DIR
source "$(dirname "$0")/lib.sh" "$1" "$2"
src=$3
build=$4
export HOME="$E2E_DIR/home"
unset XDG_DATA_HOME
prefix="$E2E_DIR/my apps/varnok" # a blank in the path, too
data="$HOME/.local/share"
mkdir -p "$HOME"

make -s -C "$src" install BUILD="$build" PREFIX="$prefix" >"$E2E_DIR/install.out" 2>&1 ||
  { cat "$E2E_DIR/install.out"; fail "make install failed"; }
for f in "$prefix/varnok" "$prefix/tamsel.ico" "$data/applications/varnok.desktop" \
  "$data/icons/hicolor/64x64/apps/varnok.png" "$data/man/man1/varnok.1"; do
  [ -f "$f" ] || fail "not installed: $f"
done
[ -x "$prefix/varnok" ] || fail "the program is not executable"
desktop-file-validate "$data/applications/varnok.desktop" || fail "the menu entry does not validate"
grep -qx "Exec=\"$prefix/varnok\"" "$data/applications/varnok.desktop" || fail "Exec does not name the installed program"
grep -q '^\.TH VARNOK 1' "$data/man/man1/varnok.1" && grep -q '^  \\-\\-profile NAME' "$data/man/man1/varnok.1" ||
  fail "the manual page does not hold the options: $(head -n 20 "$data/man/man1/varnok.1")"
[ -x "$HOME/.local/bin/varnok" ] || fail "no command varnok in ~/.local/bin"
export PATH="$HOME/.local/bin:$PATH"
[ "$(command -v varnok)" = "$HOME/.local/bin/varnok" ] || fail "varnok is not found on PATH"
if command -v man >/dev/null; then
  [ "$(man -w varnok 2>&1)" = "$data/man/man1/varnok.1" ] || fail "man does not find the page: $(man -w varnok 2>&1)"
fi

# run_installed: starts the installed program from another folder, then "Exit" from the
# tray after the window has been closed to it.
run_installed() {
  mkdir -p "$E2E_DIR/elsewhere"
  (cd "$E2E_DIR/elsewhere" && exec varnok) 2>"$E2E_DIR/varnok.err" &
  VARNOK_PID=$!
  E2E_PIDS+=("$VARNOK_PID")
  wait_for 20 xdotool search --onlyvisible --name '^Varnok v1\.2$' >/dev/null 2>&1 || fail "the installed program showed no window"
  wmctrl -c 'Varnok v1.2'
  wait_for 5 window_hidden || fail "the window did not hide to the tray"
  exit_from_tray
  wait_for 5 bash -c "! kill -0 $VARNOK_PID 2>/dev/null" || fail "Exit did not end the installed program"
}
run_installed
[ -f "$prefix/Varnok.ini" ] || fail "Varnok.ini was not written beside the installed program"
[ ! -e "$HOME/.local/bin/Varnok.ini" ] || fail "Varnok.ini was written beside the command"
[ ! -e "$E2E_DIR/elsewhere/Varnok.ini" ] || fail "Varnok.ini was written in the working directory"
echo "[Profile]" >"$prefix/profile_mine.ini"
cp "$prefix/Varnok.ini" "$E2E_DIR/settings.before"

make -s -C "$src" install BUILD="$build" PREFIX="$prefix" >"$E2E_DIR/install.out" 2>&1 || fail "the second install failed"
cmp -s "$prefix/Varnok.ini" "$E2E_DIR/settings.before" || fail "the second install changed Varnok.ini"

make -s -C "$src" uninstall BUILD="$build" >"$E2E_DIR/uninstall.out" 2>&1 || fail "make uninstall failed"
grep -q "settings and profiles stay" "$E2E_DIR/uninstall.out" || fail "uninstall did not say the user's files stay"
left=$(cd "$E2E_DIR" && find home "my apps" -type f | sort | tr '\n' ' ')
[ "$left" = "my apps/varnok/Varnok.ini my apps/varnok/profile_mine.ini " ] || fail "left after uninstall: $left"

# A PREFIX that cannot be written: a clear message, nothing installed anywhere.
rm -rf "$HOME/.local"
touch "$E2E_DIR/a-file"
if make -s -C "$src" install BUILD="$build" PREFIX="$E2E_DIR/a-file/varnok" >"$E2E_DIR/bad.out" 2>&1; then
  fail "an install into an unwritable PREFIX succeeded"
fi
grep -q "cannot be written" "$E2E_DIR/bad.out" || { cat "$E2E_DIR/bad.out"; fail "no clear message"; }
[ -z "$(find "$HOME" -type f)" ] || fail "something was installed: $(find "$HOME" -type f)"
echo "ok: install, run from elsewhere, reinstall, uninstall, unwritable PREFIX"
