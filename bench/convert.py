#!/usr/bin/env python3
"""Conversion overhead: one preset through the real window versus ffmpeg alone.

Converts a generated 20-second 640x360 clip through the main window
(offscreen, bench_convert_driver), then runs the very same ffmpeg argument
list directly, several times each, and prints the wall-time ratio
program/direct and the program's own CPU time (its children excluded) as a
share of the encoder's CPU time. Targets: ratio <= 1.03, own CPU <= 2 %.

Usage: bench/convert.py [build folder] [runs]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import benchlib

BUILD = benchlib.build_folder()
RUNS = benchlib.number_argument(2, 7)
DRIVER = benchlib.driver(BUILD, "bench_convert_driver")



def main():
    if not os.path.exists(DRIVER):
        sys.exit(f"missing {DRIVER}: build first (cmake --build {BUILD})")
    ffmpeg = shutil.which("ffmpeg")
    work = tempfile.mkdtemp(prefix="zvc-bench-")
    progdir = os.path.join(work, "prog")
    os.mkdir(progdir)
    clip = os.path.join(work, "clip.avi")
    subprocess.run([ffmpeg, "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=20",
                    "-f", "lavfi", "-i", "sine=frequency=440:duration=20", "-pix_fmt", "yuv420p", "-shortest", clip],
                   check=True)

    program, direct = [], []
    for _ in range(RUNS):
        p = subprocess.run([DRIVER, clip, progdir], capture_output=True, text=True,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        if p.returncode != 0:
            sys.exit("conversion failed:\n" + p.stdout + p.stderr)
        rec = json.loads(p.stdout.strip().splitlines()[-1])
        program.append(rec)

        before = benchlib.children_cpu()
        start = time.perf_counter()
        subprocess.run([rec["program"]] + rec["args"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, check=True)
        direct.append({"wall": time.perf_counter() - start, "cpu": benchlib.children_cpu() - before})

    wall_p = statistics.median(r["wall"] for r in program)
    wall_d = statistics.median(r["wall"] for r in direct)
    pair = statistics.median(p["wall"] / d["wall"] for p, d in zip(program, direct))
    own = statistics.median(r["self_cpu"] / r["child_cpu"] for r in program)
    whole = statistics.median(r["self_cpu_whole_process"] for r in program)
    outside = statistics.median(r["wall"] - r["tool_wall"] for r in program)
    enc = statistics.median(r["child_cpu"] for r in program)
    print(f"runs: {RUNS} each; encoder: {rec['program']} {' '.join(rec['args'][:12])} ...")
    print(f"wall through the window: {wall_p:.3f} s   ffmpeg alone: {wall_d:.3f} s   "
          f"ratio program/direct: {wall_p / wall_d:.3f} (median of pairs {pair:.3f}; target <= 1.03)")
    print(f"encoder CPU: {enc:.3f} s   program's own CPU during the conversion: "
          f"{own * 100:.2f} % of the encoder's (target <= 2 %); outside the encoder's run "
          f"{outside * 1000:.0f} ms")
    print(f"program's own CPU for the whole run, window start-up included: {whole:.3f} s")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
