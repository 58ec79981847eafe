#!/usr/bin/env bash
# Runs a test binary as the user "nobody" (tests run as root, and permissions do not
# stop root). The binary is copied where that user can reach it.
# Usage: run_as_nobody.sh BINARY [ARGS...]
set -eu
bin=$1; shift
if [ "$(id -u)" -ne 0 ]; then
  exec "$bin" "$@"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
cp "$bin" "$dir/"
setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
  "$dir/$(basename "$bin")" "$@"
