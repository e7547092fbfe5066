#!/usr/bin/env python3
"""DVD rip overhead: title 1 through the real rip window versus mencoder alone.

Makes a 60-second PAL clip into a one-title DVD image (ffmpeg -target
pal-dvd, dvdauthor, genisoimage), rips it through the DVD rip window
(offscreen, bench_rip_driver, with the window's own pauses) and then runs
title 1's very same mencoder argument list directly, several times each.
Prints title 1's wall-time ratio program/direct, the program's own CPU time
during title 1 as a share of mencoder's CPU time (targets: ratio <= 1.03,
own CPU <= 2 %, as for the converter) and the wall time of the whole run,
which the pauses dominate: the one-title disc ends after title 7, the sixth
title that cannot be opened, so 7 x 2.5 s + 6 x 1 s of pauses.

Usage: bench/rip.py [build folder] [runs]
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
RUNS = benchlib.number_argument(2, 3)
DRIVER = benchlib.driver(BUILD, "bench_rip_driver")



def make_image(work):
    clip = os.path.join(work, "clip.mpg")
    disc = os.path.join(work, "disc")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25",
                    "-f", "lavfi", "-i", "sine", "-t", "60", "-target", "pal-dvd", "-aspect", "4:3", clip],
                   check=True)
    env = dict(os.environ, VIDEO_FORMAT="PAL")
    for args in (["-o", disc, "-t", clip], ["-o", disc, "-T"]):
        subprocess.run(["dvdauthor"] + args, env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    iso = os.path.join(work, "disc.iso")
    subprocess.run(["genisoimage", "-quiet", "-dvd-video", "-o", iso, disc], check=True)
    return iso


def main():
    if not os.path.exists(DRIVER):
        sys.exit(f"missing {DRIVER}: build first (cmake --build {BUILD} --target bench_rip_driver)")
    for tool in ("ffmpeg", "dvdauthor", "genisoimage", "mencoder"):
        if not shutil.which(tool):
            sys.exit(f"missing program: {tool}")
    work = tempfile.mkdtemp(prefix="zvc-rip-bench-")
    progdir = os.path.join(work, "prog")
    os.mkdir(progdir)
    # The language file, so the run's summary reads as in the program.
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "lang.ini"), progdir)
    iso = make_image(work)

    program, direct = [], []
    for i in range(RUNS):
        outdir = os.path.join(work, f"out{i}")
        os.mkdir(outdir)
        p = subprocess.run([DRIVER, iso, progdir, outdir], capture_output=True, text=True,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        if p.returncode != 0:
            sys.exit("rip failed:\n" + p.stdout + p.stderr)
        rec = json.loads(p.stdout.strip().splitlines()[-1])
        program.append(rec)

        args = list(rec["args"])
        args[-1] = os.path.join(outdir, "direct1.avi")
        before = benchlib.children_cpu()
        start = time.perf_counter()
        subprocess.run([rec["program"]] + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, check=True)
        direct.append({"wall": time.perf_counter() - start, "cpu": benchlib.children_cpu() - before})

    wall_p = statistics.median(r["title1_wall"] for r in program)
    wall_d = statistics.median(r["wall"] for r in direct)
    pair = statistics.median(p["title1_wall"] / d["wall"] for p, d in zip(program, direct))
    own = statistics.median(r["self_cpu"] / r["child_cpu"] for r in program)
    enc = statistics.median(r["child_cpu"] for r in program)
    whole = statistics.median(r["whole_wall"] for r in program)
    print(f"runs: {RUNS} each; titles tried per run: {program[-1]['titles']}; {program[-1]['summary']}")
    print(f"title 1 through the window: {wall_p:.3f} s   mencoder alone: {wall_d:.3f} s   "
          f"ratio program/direct: {wall_p / wall_d:.3f} (median of pairs {pair:.3f}; target <= 1.03)")
    print(f"mencoder CPU: {enc:.3f} s   program's own CPU during title 1: "
          f"{own * 100:.2f} % of mencoder's (target <= 2 %)")
    print(f"whole run through the window: {whole:.3f} s (pauses: 7 x 2.5 s + 6 x 1 s = 23.5 s)")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
