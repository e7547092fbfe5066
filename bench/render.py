#!/usr/bin/env python3
"""Render overhead: the editor's render job versus its ffmpeg runs alone.

Renders five 4-second clips (two fades, a mirror; 800x600, 900 kbit/s,
25 fps) of a generated 640x360 25-fps clip through the editor window
(offscreen, bench_render_driver), once per pass (DivX, MPEG), then runs the
same six argument lists (five cuts and the join) directly, several times each,
and prints per pass the median wall-time ratio program/direct of the pairs and
the program's own CPU time (its children excluded) as a share of ffmpeg's CPU
time. Targets: ratio <= 1.05, own CPU <= 3 %. The direct runs do what the
program does around them: each tool writes a hidden staged name that is then
put in place, and the join runs in the work folder.

Usage: bench/render.py [build folder] [runs]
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
RUNS = benchlib.number_argument(2, 5)
DRIVER = benchlib.driver(BUILD, "bench_render_driver")


def put_in_place(staged):
    """The name a staged run's file gets: ".<stem>.converting.<ext>" -> "<stem>.<ext>"."""
    folder, name = os.path.split(staged)
    stem, ext = os.path.splitext(name)
    if stem.startswith(".") and stem.endswith(".converting"):
        stem = stem[1:-len(".converting")]
    return os.path.join(folder, stem + ext)


def main():
    if not os.path.exists(DRIVER):
        sys.exit(f"missing {DRIVER}: build first (cmake --build {BUILD} --target bench_render_driver)")
    ffmpeg = shutil.which("ffmpeg")
    work = tempfile.mkdtemp(prefix="zvc-render-bench-")
    progdir = os.path.join(work, "prog")
    outdir = os.path.join(work, "out")
    os.mkdir(progdir)
    os.mkdir(outdir)
    clip = os.path.join(work, "source.avi")
    subprocess.run([ffmpeg, "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=20",
                    "-f", "lavfi", "-i", "sine=frequency=440:duration=20", "-pix_fmt", "yuv420p", "-shortest", clip],
                   check=True)

    for pass_no, name in ((0, "DivX"), (1, "MPEG")):
        program, direct = [], []
        for _ in range(RUNS):
            p = subprocess.run([DRIVER, clip, progdir, outdir, str(pass_no)], capture_output=True, text=True,
                               env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            if p.returncode != 0:
                sys.exit(f"{name} render failed:\n" + p.stdout + p.stderr)
            rec = json.loads(p.stdout.strip().splitlines()[-1])
            program.append(rec)
            lists = [r for r in rec["runs"] if os.path.basename(r["program"]) == "ffmpeg"]
            if len(lists) != 6:
                sys.exit(f"{name}: expected 6 ffmpeg runs, got {len(lists)}")

            workdir = os.path.join(progdir, "videos", "tmp")
            before = benchlib.children_cpu()
            start = time.perf_counter()
            for r in lists:
                subprocess.run([r["program"]] + r["args"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, check=True, cwd=workdir)
                os.replace(r["args"][-1], put_in_place(r["args"][-1]))
            direct.append({"wall": time.perf_counter() - start, "cpu": benchlib.children_cpu() - before})
            for r in lists:
                os.remove(put_in_place(r["args"][-1]))

        wall_p = statistics.median(r["wall"] for r in program)
        wall_d = statistics.median(r["wall"] for r in direct)
        pair = statistics.median(p["wall"] / d["wall"] for p, d in zip(program, direct))
        own = statistics.median(r["self_cpu"] / r["child_cpu"] for r in program)
        # The render's own time: before, between and after its tool runs.
        outside = statistics.median(r["wall"] - sum(x["end"] - x["start"] for x in r["runs"]) for r in program)
        enc = statistics.median(r["child_cpu"] for r in program)
        print(f"{name}: runs {RUNS}; window {wall_p:.3f} s, ffmpeg alone {wall_d:.3f} s; "
              f"median ratio of pairs program/direct {pair:.3f} (target <= 1.05)")
        print(f"{name}: ffmpeg CPU {enc:.3f} s; program's own CPU during the render "
              f"{own * 100:.2f} % of its children's (target <= 3 %); outside its tool runs "
              f"{outside * 1000:.0f} ms")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
