#!/bin/sh
# Records SECONDS (default 20) at 640x480 in each record mode through the real
# camera window, from a generated clip that stands in for a 25 fps camera,
# and prints the recorded frames against 25 per second, the CPU used (percent
# of one core) and the time Stop took. Targets: at least 95 % of the frames,
# Stop within 0.5 s.
# Usage: bench/camera.sh [build-dir] [seconds]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-20}
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target bench_camera | grep -E "error|FAILED" || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=10 \
    -f lavfi -i sine=frequency=440:duration=10 -pix_fmt yuv420p -shortest "$work/camera.mp4"
printf 'mode\tframes\tof 25/s\tshare\tCPU\tstop\n'
for mode in 0 1 2; do
    line=$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_camera" "$work/camera.mp4" "$work" "$mode" "$seconds" \
        2>/dev/null | tail -n 1)
    file=$(printf '%s' "$line" | cut -f1)
    stop_ms=$(printf '%s' "$line" | cut -f2)
    wall=$(printf '%s' "$line" | cut -f3)
    cpu=$(printf '%s' "$line" | cut -f4)
    frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames \
        -of default=nw=1:nk=1 "$file" 2>/dev/null || echo 0)
    expected=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 25 }')
    share=$(awk -v f="$frames" -v e="$expected" 'BEGIN { printf "%.0f %%", 100 * f / e }')
    printf '%s\t%s\t%s\t%s\t%s %%\t%s ms (%s s wall)\n' "$mode" "$frames" "$expected" "$share" "$cpu" "$stop_ms" "$wall"
done
