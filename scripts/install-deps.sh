#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only missing packages are installed; nothing is done when all are present.
set -euo pipefail

build_pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev libx11-dev libxtst-dev
  libxi-dev libxext-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev fonts-liberation2
  libwayland-dev libwayland-bin libxkbcommon-dev wayland-protocols libpipewire-0.3-dev ccache)
test_pkgs=(xvfb xauth openbox wmctrl trayer xdotool x11-utils x11-xserver-utils imagemagick dbus-daemon faketime desktop-file-utils xrestop
  clang-format sway qt6-wayland grim
  mutter xdg-desktop-portal xdg-desktop-portal-gnome pipewire pipewire-bin wireplumber
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  gnome-settings-daemon-common dconf-service dconf-gsettings-backend libglib2.0-bin
  kwin-wayland xdg-desktop-portal-kde plasma-wayland-protocols qtwayland5
  gstreamer1.0-tools gstreamer1.0-pipewire gstreamer1.0-plugins-base gstreamer1.0-plugins-good)
# Peers measured next to Varnok by the benchmarks (Debian's Python: /usr/bin/python3).
bench_pkgs=(python3-pynput python3-pil python3-opencv)
# The Debian package: its checkers, and a fresh root to install it in.
package_pkgs=(dpkg-dev lintian appstream desktop-file-utils debootstrap)
# The fuzz targets: clang and libFuzzer's runtime.
fuzz_pkgs=(clang libclang-rt-14-dev)

# Usage: install-deps.sh [--test | --bench | --fuzz | --package]
want=("${build_pkgs[@]}")
case "${1:-}" in
  --test) want+=("${test_pkgs[@]}") ;;
  --bench) want+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  --fuzz) want+=("${fuzz_pkgs[@]}") ;;
  --package) want+=("${package_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "error: packages are missing (${missing[*]}) and this user is not root and has no sudo" >&2
    exit 1
  fi
fi
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
