#!/bin/sh
# Adds 1,000 small files to the conversion list of the real main window
# (offscreen) and prints the time and the peak memory, for one import of all
# files and for 1,000 single adds. Target: under 2 s and 300 MB.
# Usage: bench/add_files.sh [build-dir] [count]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
count=${2:-1000}
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target bench_add_files | grep -E "error|FAILED" || true
for mode in import single; do
    QT_QPA_PLATFORM=offscreen "$build/bench/bench_add_files" "$count" "$mode" 2>/dev/null
done
