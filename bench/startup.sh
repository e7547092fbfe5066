#!/usr/bin/env bash
# Start-up benchmark: starts the program several times on a virtual X display
# (Xvfb) and prints the median time from start to the main window being
# shown, and the program's peak memory (VmHWM). Needs xvfb and x11-utils
# (xwininfo). Usage: bench/startup.sh [runs] (default 7); build first.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=${BUILD_DIR:-build}
version=$(sed -n 's/^project(ZuvoVideoConverter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
title="ZuvoVideoConverter $version"

[ -x "$build/ZuvoVideoConverter" ] || { echo "build the program first (./build.sh test)" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null ||
  { echo "needs Xvfb and xwininfo (apt-get install xvfb x11-utils)" >&2; exit 1; }

. bench/virtual_display.sh 1280x800x24

times=()
peaks=()
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  QT_QPA_PLATFORM=xcb "$work/ZuvoVideoConverter" >/dev/null 2>&1 &
  prog_pid=$!
  shown=""
  for _ in $(seq 2000); do
    if xwininfo -name "$title" 2>/dev/null | grep -q "IsViewable"; then
      shown=$(date +%s%N)
      break
    fi
    sleep 0.005
  done
  [ -n "$shown" ] || { echo "run $i: the window did not show" >&2; exit 1; }
  sleep 0.5 # let the first paint and the idle work settle before reading memory
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$prog_pid/status")
  kill "$prog_pid"
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=""
  ms=$(( (shown - start) / 1000000 ))
  times+=("$ms")
  peaks+=("$peak")
  echo "run $i: window shown after $ms ms, peak RSS $((peak / 1024)) MB"
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "median start-up time: $(median "${times[@]}") ms (target: under 500 ms)"
echo "median peak memory: $(( $(median "${peaks[@]}") / 1024 )) MB"
