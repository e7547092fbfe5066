#!/usr/bin/env bash
# Takes docs/main-window.png: the program's own build on a virtual X display
# (Xvfb), grabbed with ImageMagick's import. Build first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
work=$(mktemp -d)
cp "$build/ZuvoVideoConverter" "$build"/lang.ini "$build"/*about.txt "$work/"
display=:$((190 + RANDOM % 100))
Xvfb "$display" -screen 0 1100x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
prog_pid=""
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
QT_QPA_PLATFORM=xcb "$work/ZuvoVideoConverter" >/dev/null 2>&1 &
prog_pid=$!
sleep 2.5
id=$(xwininfo -name "ZuvoVideoConverter 1.0.30.3" | awk '/Window id/ {print $4}')
import -window "$id" docs/main-window.png
echo "docs/main-window.png written"
