#!/usr/bin/env python3
"""Item frames with big thumbnails: 200 records listed in a downloader window
(by bench_downloader_driver), each showing a 1280x720 JPEG: offscreen, and
with ZVC_BENCH_DISPLAY=1 in the environment also on a virtual X display
(xcb) with the pointer over the window. Prints the time until they are
listed and shown and the peak resident size. Targets: under 1.5 s, at most
200 MB.

Usage: bench/downloader_frames.py [build folder] [frames]
"""
import os
import shutil
import subprocess
import sys
import tempfile

import benchlib

BUILD = benchlib.build_folder()
FRAMES = benchlib.number_argument(2, 200)
DRIVER = benchlib.driver(BUILD, "bench_downloader_driver")


def main():
    if not os.path.exists(DRIVER):
        sys.exit(f"missing {DRIVER}: build first (cmake --build {BUILD} --target bench_downloader_driver)")
    work = tempfile.mkdtemp(prefix="zvc-frames-")
    picture = os.path.join(work, "big.jpg")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1280x720",
                    "-frames:v", "1", picture], check=True)
    runs = [("offscreen", [DRIVER, "frames", picture, str(FRAMES)], {"QT_QPA_PLATFORM": "offscreen"})]
    if os.environ.get("ZVC_BENCH_DISPLAY"):
        runs.append(("display", ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", DRIVER, "frames", picture,
                                 str(FRAMES)], {"QT_QPA_PLATFORM": "xcb"}))
    for name, command, env in runs:
        p = subprocess.run(command, capture_output=True, text=True, env=dict(os.environ, **env))
        if p.returncode != 0:
            shutil.rmtree(work, ignore_errors=True)
            sys.exit("driver failed:\n" + p.stdout + p.stderr)
        seconds, peak = (float(x) for x in p.stdout.split()[:2])
        print("%s, %d frames: %.2f s, peak %.0f MB (targets: < 1.5 s, <= 200 MB)" % (name, FRAMES, seconds, peak))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
