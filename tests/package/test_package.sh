#!/usr/bin/env bash
# The Debian package for real: installed with apt into a fresh Debian root (debootstrap),
# used there by two ordinary users on a private X display, then removed. Each user's
# settings and profiles live in their own configuration folder and outlive the package.
# Usage: test_package.sh VARNOK_DEB. Needs root; where a root cannot be made, it says so
# and skips (under CI it fails instead).
set -u
deb=$(realpath "$1")
here=$(dirname "$(realpath "$0")")

skip() {
  if [ "${CI:-}" = true ]; then echo "FAIL: $*" >&2; exit 1; fi
  echo "SKIP: $*"
  exit 0
}
[ "$(id -u)" -eq 0 ] || skip "installing into a fresh root needs root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"

if [ -z "${DISPLAY:-}" ]; then
  exec "$here/../e2e/xsession.sh" --tray -- bash "$0" "$@"
fi
# lib.sh gives the waits, the window helpers and fail(); no click counter is needed.
source "$here/../e2e/lib.sh" none none

root=$(mktemp -d /var/tmp/varnok-root.XXXXXX)
chmod 755 "$root"
mounts=()
package_cleanup() {
  local keep=${E2E_KEEP:-0}
  e2e_cleanup
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null; done
  [ "$keep" = 1 ] && echo "the root is kept: $root" >&2 || rm -rf --one-file-system "$root"
}
trap package_cleanup EXIT

# The machine's own Debian mirror and release.
mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
mirror=${mirror:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
echo "making a $suite root from $mirror"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$E2E_DIR/debootstrap.log" 2>&1 \
  || { tail -n 5 "$E2E_DIR/debootstrap.log"; skip "debootstrap could not make a root"; }

mount -t proc proc "$root/proc" && mounts+=("$root/proc")
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounts+=("$root/tmp/.X11-unix")
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

cp "$deb" "$root/tmp/varnok.deb"
in_root apt-get install -y -q --no-install-recommends /tmp/varnok.deb fonts-dejavu-core \
  >"$E2E_DIR/apt.log" 2>&1 || { tail -n 20 "$E2E_DIR/apt.log"; fail "apt-get could not install the package"; }
for f in /usr/bin/varnok /usr/lib/varnok/varnok /usr/lib/varnok/tamsel.ico /usr/share/man/man1/varnok.1.gz \
  /usr/share/doc/varnok/copyright; do
  [ -e "$root$f" ] || fail "$f was not installed"
done
desktop-file-validate "$root"/usr/share/applications/io.github.varnok.Varnok.desktop \
  || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/io.github.varnok.Varnok.metainfo.xml \
  || fail "the AppStream data does not validate"
for size in 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x$size/apps/io.github.varnok.Varnok.png" ] \
    || fail "no ${size}x$size icon"
done

in_root useradd -m alice && in_root useradd -m bob || fail "cannot add users"
# as USER COMMAND...: runs in the root as that user, with a desktop session's environment.
as() {
  local user=$1; shift
  chroot --userspec="$user:$user" "$root" env -i HOME="/home/$user" USER="$user" \
    PATH=/usr/bin:/bin DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS=disabled: "$@"
}
declare -A running
varnok_windows() { xdotool search --onlyvisible --name '^Varnok v1\.2$' 2>/dev/null | wc -l; }
# start USER: starts varnok as that user and waits for one more window.
start() {
  local before
  before=$(varnok_windows)
  as "$1" /usr/bin/varnok 2>>"$E2E_DIR/varnok.err" &
  running[$1]=$!
  E2E_PIDS+=("$!")
  wait_for 20 bash -c "[ \$(xdotool search --onlyvisible --name '^Varnok v1\.2\$' | wc -l) -gt $before ]" \
    || fail "$1's window did not appear"
  VARNOK_WIN=$(xdotool search --onlyvisible --name '^Varnok v1\.2$' | tail -n1)
}
# quit USER: "Exit" from the command line; waits until that user's program has ended.
quit() {
  local reply
  reply=$(as "$1" /usr/bin/varnok --quit 2>&1) || fail "$1: varnok --quit said: $reply"
  wait_for 10 bash -c "! kill -0 ${running[$1]} 2>/dev/null" || fail "$1's varnok did not end"
}
home() { echo "$root/home/$1/.config/varnok"; }

start alice
xdotool windowsize "$VARNOK_WIN" 600 800
sleep 0.5
type_into 360 82 250
click_in_window 81 384                        # "Save Profile"
answer_dialog "Save Profile" night
answer_dialog Profile ""                      # "Profile 'night' saved."
import -window root "$E2E_DIR/alice.png"
quit alice
[ -f "$(home alice)/Varnok.ini" ] || fail "Exit did not write alice's ~/.config/varnok/Varnok.ini"
grep -qx 'ms = 250' "$(home alice)/profile_night.ini" || fail "alice's profile was not saved in her folder"
[ "$(stat -c '%a %u' "$(home alice)")" = "700 $(in_root id -u alice)" ] \
  || fail "alice's folder is not hers alone: $(stat -c '%a %u' "$(home alice)")"
[ -z "$(ls "$root/usr/lib/varnok" | grep -v -e '^varnok$' -e '\.so$' -e '^tamsel\.ico$')" ] \
  || fail "something was written beside the program: $(ls "$root/usr/lib/varnok")"

start alice
reply=$(as alice /usr/bin/varnok --profile night 2>&1) || fail "after a restart, the profile is not listed: $reply"
answer_dialog Profile ""                      # "Profile 'night' loaded."
cp "$(home alice)/Varnok.ini" "$E2E_DIR/alice.ini"

start bob
[ "$(varnok_windows)" -eq 2 ] || fail "alice's and bob's programs are not both running"
quit bob
[ -f "$(home bob)/Varnok.ini" ] || fail "Exit did not write bob's Varnok.ini"
[ ! -e "$(home bob)/profile_night.ini" ] || fail "bob sees alice's profile"
cmp -s "$(home alice)/Varnok.ini" "$E2E_DIR/alice.ini" || fail "bob's Exit changed alice's settings"

# Started as the menu starts it (/usr/bin/varnok, a link to the program): its icon is found
# beside the program itself, so F8 hides the window to a tray icon whose menu holds
# "Exit", and "Exit" saves.
rm "$(home alice)/Varnok.ini"
xdotool key F8
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Varnok v1\.2\$' >/dev/null 2>&1" \
  || fail "F8 did not hide alice's window"
exit_from_tray
wait_for 10 bash -c "! kill -0 ${running[alice]} 2>/dev/null" || fail "the tray's Exit did not end alice's varnok"
[ -f "$(home alice)/Varnok.ini" ] || fail "the tray's Exit did not save alice's settings"

in_root apt-get remove -y -q varnok >>"$E2E_DIR/apt.log" 2>&1 || fail "apt-get remove failed"
[ ! -e "$root/usr/lib/varnok/varnok" ] && [ ! -e "$root/usr/bin/varnok" ] || fail "the program is still installed"
for f in "$(home alice)/Varnok.ini" "$(home alice)/profile_night.ini" "$(home bob)/Varnok.ini"; do
  [ -f "$f" ] || fail "removing the package lost ${f#"$root"}"
done
echo "ok: installed for everyone, each user's settings in their own folder, kept after removal"
