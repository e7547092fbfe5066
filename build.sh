#!/usr/bin/env bash
# Sets up a Debian 12 machine for ZuvoVideoConverter, builds it, and then
# either starts the program (run) or runs the whole test suite (test).
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}

# What the program needs at run time and to build.
run_packages=(qt6-base-dev qt6-image-formats-plugins libvlc-dev libvlc-bin vlc-plugin-base
  vlc-plugin-video-output ffmpeg mencoder imagemagick yt-dlp minidlna libsimpleini-dev
  qcoro-qt6-dev cmake ninja-build pkg-config g++)
# What the tests need besides.
test_packages=(libgtest-dev xvfb xauth x11-utils xdotool dvdauthor genisoimage python3)

packages=("${run_packages[@]}")
[ "$mode" = test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=()
  [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

case "$mode" in
  run)  exec ./build/ZuvoVideoConverter ;;
  test) cd build && ctest --output-on-failure -j "$(nproc)" ;;
  *)    echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
