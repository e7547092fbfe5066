#!/usr/bin/env python3
"""Hostile yt-dlp output: the downloader lists an address while a stand-in
yt-dlp (first on PATH, for this benchmark only) answers with
  flood  500 MB without a line break for the ids;
  title  a video whose title is 20 MB long.
Each case runs through the engine alone and through a downloader window
(offscreen, its log included), by bench_downloader_driver. Prints the wall
time and the peak resident size of each run.
Targets: peak under 200 MB; the 20 MB title listed in under 5 s.

Usage: bench/hostile_output.py [build folder]
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

import benchlib

BUILD = benchlib.build_folder()
DRIVER = benchlib.driver(BUILD, "bench_downloader_driver")
TIMEOUT = 900

STAND_INS = {
    "flood": r'''#!/bin/sh
case " $* " in *" --get-id "*)
  exec python3 -c "import sys
b = 'x' * 65536
for _ in range(500 * 1000 * 1000 // 65536): sys.stdout.write(b)";;
esac
echo '"t"'; echo '"u"'; echo '""'; echo '"f.mp4"'
''',
    "title": r'''#!/bin/sh
case " $* " in *" --get-id "*) echo big; exit 0;; esac
exec python3 -c "import sys
sys.stdout.write('\"' + 'T' * 20000000 + '\"\n\"http://m/big.mp4\"\n\"\"\n\"big.mp4\"\n')"
''',
}


def main():
    if not os.path.exists(DRIVER):
        sys.exit(f"missing {DRIVER}: build first (cmake --build {BUILD} --target bench_downloader_driver)")
    work = tempfile.mkdtemp(prefix="zvc-hostile-")
    results = []
    for case, script in STAND_INS.items():
        bin_dir = os.path.join(work, case + "-bin")
        os.mkdir(bin_dir)
        tool = os.path.join(bin_dir, "yt-dlp")
        with open(tool, "w") as f:
            f.write(script)
        os.chmod(tool, stat.S_IRWXU)
        for how in ("engine", "window"):
            user = os.path.join(work, "%s-%s" % (case, how))
            os.mkdir(user)
            address = "http://127.0.0.1:9/list"
            args = [DRIVER, "list", address, "http://127.0.0.1:9/v/", user] if how == "engine" \
                else [DRIVER, "window", address, user]
            start = time.monotonic()
            p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 env=dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"]))
            # wait4 gives this child's own peak resident size.
            deadline = start + TIMEOUT
            while True:
                pid, status, usage = os.wait4(p.pid, os.WNOHANG)
                if pid:
                    break
                if time.monotonic() > deadline:
                    p.kill()
                    pid, status, usage = os.wait4(p.pid, 0)
                    status = None
                    break
                time.sleep(0.05)
            seconds = time.monotonic() - start
            if status is not None:
                status = os.waitstatus_to_exitcode(status)
            out = p.stdout.read().decode(errors="replace").split()
            peak = usage.ru_maxrss / 1024.0
            if status is None:
                results.append("%-5s %-6s: timed out after %d s, peak %.0f MB" % (case, how, TIMEOUT, peak))
            elif status != 0 or not out:
                results.append("%-5s %-6s: driver failed (status %d)" % (case, how, status))
            else:
                results.append("%-5s %-6s: %6.2f s, peak %5.0f MB, %s record(s)/frame(s)"
                               % (case, how, seconds, peak, out[1]))
            print(results[-1], flush=True)
    shutil.rmtree(work, ignore_errors=True)
    print("targets: peak < 200 MB; the 20 MB title listed in < 5 s")


if __name__ == "__main__":
    main()
