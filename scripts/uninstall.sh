#!/usr/bin/env bash
# Removes what the last install from BUILD_DIR put in place (CMake's install manifest),
# and nothing else: the user's settings and profiles stay.
# Usage: uninstall.sh BUILD_DIR
set -eu
build=$1
manifest="$build/install_manifest.txt"
if [ ! -f "$manifest" ]; then
  echo "varnok: nothing to uninstall: no install from $build is recorded ($manifest)" >&2
  exit 1
fi
prefix=
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  case "$file" in */tamsel.ico) prefix=$(realpath -m "$(dirname "$file")") ;; esac
  rm -f "$file"
done <"$manifest"
rm -f "$manifest"
if [ -n "$prefix" ] && [ -d "$prefix" ]; then
  if rmdir "$prefix" 2>/dev/null; then
    echo "Varnok is uninstalled."
  else
    echo "Varnok is uninstalled; your settings and profiles stay in $prefix."
  fi
fi
