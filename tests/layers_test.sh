#!/usr/bin/env bash
# The include rules of the layers (docs/ARCHITECTURE.md): an include never runs up a
# layer, the middle areas do not include each other, and the floor stays free of Qt and
# of display libraries (platform alone talks to X11, Wayland, xkb, D-Bus and PipeWire).
#   app                                   -> anything
#   ui, engine, input, macro, storage     -> their own folder and the floor
#   scheduler                             -> itself and core
#   core                                  -> itself; no Qt, no X11
#   platform                              -> itself (platform/portal: Qt's D-Bus too)
# A backend's folder (platform/x11, platform/wayland, platform/portal) is included only
# from app/ and from itself: backends never include each other.
set -u
src="${1:-$(dirname "$0")/../src}"
bad=0
files=0
allowed() { # AREA INCLUDED_AREA
  case "$1" in
    app) return 0 ;;
    ui | engine | input | macro | storage)
      case "$2" in "$1" | core | scheduler | platform) return 0 ;; esac ;;
    scheduler) case "$2" in scheduler | core) return 0 ;; esac ;;
    core) [ "$2" = core ] && return 0 ;;
    platform) [ "$2" = platform ] && return 0 ;;
  esac
  return 1
}
while IFS= read -r file; do
  files=$((files + 1))
  area=${file#"$src"/}
  area=${area%%/*}
  while IFS= read -r inc; do
    case "$inc" in
      \"*)
        inc=${inc#\"}
        inc=${inc%%\"*}
        case "$inc" in *.moc) continue ;; esac # Qt's generated meta-object code
        if ! allowed "$area" "${inc%%/*}"; then
          echo "$file: $area must not include $inc"
          bad=1
        fi
        case "$inc" in
          platform/*/*)
            backend=${inc#platform/}
            backend=${backend%%/*}
            case "$file" in
              "$src"/app/* | "$src/platform/$backend"/*) ;;
              *)
                echo "$file: the $backend backend is included only from app/ and itself: $inc"
                bad=1
                ;;
            esac
            ;;
        esac
        ;;
      \<X11/* | \<wayland-* | \<xkbcommon/* | \<dbus/* | \<pipewire/* | \<spa/* | \<QtDBus* | \<QDBus*)
        if [ "$area" != platform ]; then
          echo "$file: display header $inc outside platform"
          bad=1
        fi
        ;;
      \<Q*)
        # The portal backend speaks D-Bus through Qt's module.
        case "$file" in "$src"/platform/portal/*) continue ;; esac
        if [ "$area" != app ] && [ "$area" != ui ]; then
          echo "$file: Qt header $inc below the ui layer"
          bad=1
        fi
        ;;
    esac
  done < <(grep -o '^#include *[<"][^>"]*' "$file" | sed 's/^#include *//')
done < <(find "$src" -name '*.h' -o -name '*.cpp')
if [ "$files" -eq 0 ]; then
  echo "layers: no source file found under $src"
  bad=1
fi
[ $bad = 0 ] && echo "layers: ok ($files files)"
exit $bad
