#!/usr/bin/env bash
# Takes docs/main-window.png: the program's own build on a virtual X display
# (Xvfb), grabbed with ImageMagick's import. Build first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
. bench/virtual_display.sh 1100x640x24
QT_QPA_PLATFORM=xcb "$work/ZuvoVideoConverter" >/dev/null 2>&1 &
prog_pid=$!
sleep 2.5
id=$(xwininfo -name "ZuvoVideoConverter 1.0.30.3" | awk '/Window id/ {print $4}')
import -window "$id" docs/main-window.png
echo "docs/main-window.png written"
