#!/usr/bin/env python3
"""Listing overhead: a 20-video local RSS playlist through the downloader's
engine versus the same 21 yt-dlp runs and 20 thumbnail GETs done directly.

Serves generated watch pages (og:video, og:image), an RSS playlist of them
and JPEG thumbnails from 127.0.0.1 on a free port, lists the playlist with
bench_downloader_driver, then runs the very same yt-dlp argument lists and
GETs one after the other, and prints the wall-time ratio engine/direct.
Target: ratio <= 1.05.

Usage: bench/downloader_listing.py [build folder] [runs] [videos]
"""
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import benchlib

BUILD = benchlib.build_folder()
RUNS = benchlib.number_argument(2, 1)
VIDEOS = benchlib.number_argument(3, 20)
DRIVER = benchlib.driver(BUILD, "bench_downloader_driver")

IDS_ARGS = ["--ignore-config", "-f", "best", "--no-warnings", "--ignore-errors", "--newline",
            "--get-id", "--simulate", "--skip-download", "--"]
META_ARGS = ["--ignore-config", "-f", "best", "--no-warnings", "--ignore-errors", "--newline",
             "--simulate", "--skip-download", "-O", "%(title)j", "-O", "%(url)j", "-O",
             "%(thumbnail|)j", "-O", "%(filename)j", "--"]


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def site(root, base):
    os.makedirs(os.path.join(root, "v"))
    os.makedirs(os.path.join(root, "thumb"))
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x180",
                    "-frames:v", "1", os.path.join(root, "thumb", "pic.jpg")], check=True)
    items = []
    for i in range(VIDEOS):
        vid = "vid%02d" % i
        shutil.copy(os.path.join(root, "thumb", "pic.jpg"), os.path.join(root, "thumb", vid + ".jpg"))
        with open(os.path.join(root, "v", vid), "w") as f:
            f.write('<html><head><title>Video %d</title><meta property="og:title" content="Video %d">'
                    '<meta property="og:video" content="%s/media/%s.mp4">'
                    '<meta property="og:video:type" content="video/mp4">'
                    '<meta property="og:image" content="%s/thumb/%s.jpg"></head><body></body></html>'
                    % (i, i, base, vid, base, vid))
        items.append('<item><title>Video %d</title><link>%s/v/%s</link></item>' % (i, base, vid))
    with open(os.path.join(root, "feed.rss"), "w") as f:
        f.write('<?xml version="1.0"?><rss version="2.0"><channel><title>List</title><link>%s/</link>'
                '<description>d</description>%s</channel></rss>' % (base, "".join(items)))


def direct(base, tmp):
    ids = subprocess.run(["yt-dlp"] + IDS_ARGS + [base + "/feed.rss"], cwd=tmp, capture_output=True,
                         text=True).stdout.split()
    for vid in ids:
        subprocess.run(["yt-dlp"] + META_ARGS + [base + "/v/" + vid], cwd=tmp, capture_output=True)
    for vid in ids:
        with urllib.request.urlopen(base + "/thumb/" + vid + ".jpg") as r, \
                open(os.path.join(tmp, vid + ".jpg"), "wb") as out:
            out.write(r.read())
    return len(ids)


def main():
    if not os.path.exists(DRIVER):
        sys.exit(f"missing {DRIVER}: build first (cmake --build {BUILD} --target bench_downloader_driver)")
    work = tempfile.mkdtemp(prefix="zvc-dl-bench-")
    root = os.path.join(work, "site")
    os.mkdir(root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             lambda *a, **k: Quiet(*a, directory=root, **k))
    base = "http://127.0.0.1:%d" % server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    site(root, base)

    engine, plain = [], []
    def run_engine(run):
        user = os.path.join(work, "user%d" % run)
        os.mkdir(user)
        start = time.monotonic()
        p = subprocess.run([DRIVER, "list", base + "/feed.rss", base + "/v/", user],
                           capture_output=True, text=True)
        engine.append(time.monotonic() - start)
        if p.returncode != 0 or int(p.stdout.split()[1]) != VIDEOS:
            sys.exit("engine listing failed:\n" + p.stdout + p.stderr)

    def run_direct(run):
        tmp = os.path.join(work, "direct%d" % run)
        os.mkdir(tmp)
        start = time.monotonic()
        if direct(base, tmp) != VIDEOS:
            sys.exit("direct listing found the wrong number of videos")
        plain.append(time.monotonic() - start)

    # Alternate the order, so that a change of the machine's load does not
    # always favour the same side.
    for run in range(RUNS):
        if run % 2 == 0:
            run_engine(run)
            run_direct(run)
        else:
            run_direct(run)
            run_engine(run)
    server.shutdown()
    shutil.rmtree(work, ignore_errors=True)
    e, d = statistics.median(engine), statistics.median(plain)
    print("videos %d, runs %d: engine %.2f s, direct %.2f s, ratio %.3f (target <= 1.05)"
          % (VIDEOS, RUNS, e, d, e / d))


if __name__ == "__main__":
    main()
