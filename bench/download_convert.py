#!/usr/bin/env python3
"""Downloader overhead: one video downloaded and converted to XviD AVI ("60").

Serves a generated 60-second 640x360 clip from a local web server (a watch
page with og:video, as the video site's pages have), downloads and converts
it through the downloader's engine (bench_download_convert_driver), then runs
the very same yt-dlp and ffmpeg argument lists directly, several times each,
and prints the wall-time ratio engine/direct. Target: ratio <= 1.03.

Usage: bench/download_convert.py [build folder] [runs]
"""
import functools
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import benchlib

BUILD = benchlib.build_folder()
RUNS = benchlib.number_argument(2, 3)
DRIVER = benchlib.driver(BUILD, "bench_download_convert_driver")


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    if not os.path.exists(DRIVER):
        sys.exit(f"missing {DRIVER}: build first (cmake --build {BUILD})")
    ffmpeg = shutil.which("ffmpeg")
    work = tempfile.mkdtemp(prefix="zvc-dlbench-")
    site = os.path.join(work, "site")
    os.makedirs(os.path.join(site, "media"))
    os.makedirs(os.path.join(site, "v"))
    subprocess.run([ffmpeg, "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=60",
                    "-f", "lavfi", "-i", "sine=frequency=440:duration=60", "-pix_fmt", "yuv420p", "-shortest",
                    os.path.join(site, "media", "clip.mp4")], check=True)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    base = f"http://127.0.0.1:{server.server_address[1]}"
    with open(os.path.join(site, "v", "clip"), "w") as page:
        page.write(f'<html><head><title>Clip</title><meta property="og:title" content="Clip">'
                   f'<meta property="og:video" content="{base}/media/clip.mp4">'
                   f'<meta property="og:video:type" content="video/mp4"></head><body>video</body></html>')
    threading.Thread(target=server.serve_forever, daemon=True).start()

    program, direct = [], []
    for i in range(RUNS):
        folder = os.path.join(work, f"engine{i}")
        p = subprocess.run([DRIVER, f"{base}/v/clip", "Clip [clip].mp4", folder], capture_output=True, text=True)
        if p.returncode != 0:
            sys.exit("engine run failed:\n" + p.stdout + p.stderr)
        rec = json.loads(p.stdout.strip().splitlines()[-1])
        if not rec["ok"]:
            sys.exit("engine run did not convert:\n" + p.stdout + p.stderr)
        program.append(rec)

        # The same two commands, into a fresh folder of the same layout.
        d = os.path.join(work, f"direct{i}", "out", "AudioVideo")
        os.makedirs(d)
        swap = lambda args: [a.replace(folder, os.path.join(work, f"direct{i}")) for a in args]
        start = time.perf_counter()
        subprocess.run(swap(rec["ytdlp"]), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, check=True)
        subprocess.run(swap(rec["ffmpeg"]), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, check=True)
        direct.append(time.perf_counter() - start)

    wall_p = statistics.median(r["wall"] for r in program)
    wall_d = statistics.median(direct)
    pair = statistics.median(p["wall"] / d for p, d in zip(program, direct))
    print(f"runs: {RUNS} each; 60 s 640x360 clip, type 60 (XviD AVI)")
    print(f"engine: {wall_p:.3f} s   yt-dlp + ffmpeg directly: {wall_d:.3f} s   "
          f"ratio engine/direct: {wall_p / wall_d:.3f} (median of pairs {pair:.3f}; target <= 1.03)")
    server.shutdown()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
