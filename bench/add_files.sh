#!/bin/bash
# Adds small files to the conversion list of the real main window and prints
# the time and the peak memory, for one import of all files and for as many
# single adds, at each count given (default 1,000 and 5,000): first
# offscreen, then on a virtual X display with the xcb platform, as users run
# it. Each offscreen run is made with no preset and with one chosen (every
# add then builds the command template as well).
# Targets offscreen: an import of 1,000 shown in under 1 s and of 5,000 in
# under 5 s, under 500 MB; 1,000 single adds in under 2 s; the time per file
# at 5,000 at most 1.5 times that at 1,000.
# Targets on the display: 5,000 imported in under 3 s, a resize of the
# window in under 200 ms, the time per file at 5,000 at most 1.5 times that
# at 1,000, at most 5 times the offscreen import, and a click through the X
# server on an item near the end removes it (needs Xvfb and xdotool).
# Usage: bench/add_files.sh [build-dir] [count...]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
[ $# -gt 0 ] && shift
counts=${*:-1000 5000}
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target bench_add_files | grep -E "error|FAILED" || true
for count in $counts; do
    for preset in none preset; do
        for mode in import single; do
            QT_QPA_PLATFORM=offscreen "$build/bench/bench_add_files" "$count" "$mode" "$preset" 2>/dev/null
        done
    done
done
source "$here/bench/virtual_display.sh" 1280x800x24
for count in $counts; do
    for mode in import single; do
        QT_QPA_PLATFORM=xcb "$build/bench/bench_add_files" "$count" "$mode" none 2>/dev/null
    done
done
