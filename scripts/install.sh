#!/usr/bin/env bash
# Installs Varnok for one user, no root needed: the program keeps its files beside
# itself, so PREFIX is a folder of its own; the menu entry and the icon go to the user's
# data folder. Usage: install.sh BUILD_DIR PREFIX
set -eu
build=$1
prefix=$2
data=${XDG_DATA_HOME:-$HOME/.local/share}

# Every folder the install writes to must take a file first: nothing half-installed.
for dir in "$prefix" "$data/applications" "$data/icons/hicolor/64x64/apps" "$data/man/man1" "$HOME/.local/bin"; do
  if ! mkdir -p "$dir" 2>/dev/null || ! probe=$(mktemp "$dir/.varnok-install-XXXXXX" 2>/dev/null); then
    echo "varnok: cannot install: $dir cannot be written" >&2
    exit 1
  fi
  rm -f "$probe"
done
cmake --install "$build" --prefix "$prefix"
echo "Varnok is installed in $prefix; the menu entry is $data/applications/varnok.desktop;"
echo "the manual page is $data/man/man1/varnok.1 (man varnok); the command is $HOME/.local/bin/varnok"
case ":$PATH:" in
  *":$HOME/.local/bin:"*) ;;
  *) echo "($HOME/.local/bin is on your PATH from your next login.)" ;;
esac
