#!/usr/bin/env bash
# Where settings are read and saved, for an ordinary user ("nobody"):
# 1. A program folder the user cannot write, holding defaults (Varnok.ini and a profile):
#    they are read and listed, "--profile" loads that profile, and "Exit" saves into the
#    user's own folder, leaving the program's folder as it was.
# 2. A program folder everybody may write to (mode 1777), where another user planted
#    Varnok.ini as a link to the user's ~/.bashrc: "Exit" saves into the user's own folder
#    and the link's target is untouched; one line says why.
source "$(dirname "$0")/lib.sh" "$1" "$2"

user_home=$E2E_DIR/home
mkdir -p "$user_home" "$E2E_DIR/run"
chown nobody:nogroup "$user_home" "$E2E_DIR/run"
chmod 700 "$E2E_DIR/run"
chmod 755 "$E2E_DIR"
# as_user COMMAND...: as "nobody", with a desktop session's environment.
as_user() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$user_home" PATH=/usr/bin:/bin \
    DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$E2E_DIR/run" DBUS_SESSION_BUS_ADDRESS=disabled: "$@"
}
# install_into FOLDER: the program and its files, owned by root.
install_into() {
  mkdir -p "$1"
  cp "$VARNOK_BIN" "$(dirname "$VARNOK_BIN")"/libvarnok_*.so "$(dirname "$VARNOK_BIN")/tamsel.ico" "$1/"
  chmod -R a+rX "$1"
}
# run_until_exit FOLDER [COMMAND...]: starts the program from FOLDER as the user, sends each
# command ("--profile night" ...), then "--quit"; waits for the end.
run_until_exit() {
  local folder=$1 pid; shift
  as_user "$folder/varnok" 2>"$E2E_DIR/varnok.err" &
  pid=$!
  E2E_PIDS+=("$pid")
  wait_for 20 as_user "$folder/varnok" --status >/dev/null 2>&1 || fail "the program does not answer"
  for command in "$@"; do
    # shellcheck disable=SC2086
    reply=$(as_user "$folder/varnok" $command 2>&1) || fail "varnok $command: $reply"
    [ "${command%% *}" = --profile ] && answer_dialog Profile ""
  done
  as_user "$folder/varnok" --quit >/dev/null 2>&1 || fail "--quit was refused"
  wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
}
saved=$user_home/.config/varnok/Varnok.ini

# 1. Defaults beside a program the user cannot change.
ro=$E2E_DIR/ro
install_into "$ro"
printf '[Interval]\nmilliseconds = 333\n' >"$ro/Varnok.ini"
printf '[Profile]\nms = 444\n' >"$ro/profile_night.ini"
chmod 644 "$ro"/*.ini
before=$(ls -l --time-style=full-iso "$ro" | md5sum)
run_until_exit "$ro"
grep -qx 'milliseconds = 333' "$saved" || { cat "$saved"; fail "the program folder's Varnok.ini was not read"; }
run_until_exit "$ro" "--profile night"
grep -qx 'milliseconds = 444' "$saved" || { cat "$saved"; fail "the program folder's profile was not loaded"; }
[ "$(ls -l --time-style=full-iso "$ro" | md5sum)" = "$before" ] || fail "the program's folder was changed"
# The user's own settings win over the program folder's from now on.
printf '[Interval]\nmilliseconds = 555\n' >"$saved"
run_until_exit "$ro"
grep -qx 'milliseconds = 555' "$saved" || { cat "$saved"; fail "the user's own Varnok.ini did not win"; }

# 2. A folder everybody may write to, with a link planted by another user.
shared=$E2E_DIR/shared
install_into "$shared"
chmod 1777 "$shared"
printf 'echo my shell\n' >"$user_home/.bashrc"
chown nobody:nogroup "$user_home/.bashrc"
ln -s "$user_home/.bashrc" "$shared/Varnok.ini"
chown -h daemon:daemon "$shared/Varnok.ini"
rm -f "$saved"
run_until_exit "$shared"
[ "$(cat "$user_home/.bashrc")" = "echo my shell" ] || fail "the planted link's target was written: $(cat "$user_home/.bashrc")"
[ -L "$shared/Varnok.ini" ] || fail "the planted link was replaced"
grep -qx 'milliseconds = 100' "$saved" || { cat "$saved" 2>&1; fail "the settings were not saved in the user's folder"; }
grep -q "settings are saved in $user_home/.config/varnok, not beside the program: $shared belongs to another user" \
  "$E2E_DIR/varnok.err" || { cat "$E2E_DIR/varnok.err"; fail "no line says why the settings are saved elsewhere"; }
echo "ok: defaults beside a read-only program read, saves in the user's folder, a shared folder refused"
