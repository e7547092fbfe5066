#!/usr/bin/env python3
"""Hostile child output.

yt-dlp: the downloader lists an address while a stand-in yt-dlp (first on
PATH, for this benchmark only) answers with
  flood  500 MB without a line break for the ids;
  title  a video whose title is 20 MB long.
Each case runs through the engine alone and through a downloader window
(offscreen, its log included), by bench_downloader_driver.

ffmpeg: a conversion through the main window (offscreen,
bench_convert_driver) whose stand-in ffmpeg (in the program folder) prints
500 MB of warnings to its error output, as a broken source can make it do,
and then fails. Prints the program's own CPU time, children excluded, and
the item's last log lines.

Prints the wall time and the peak resident size of each run.
Targets: peak under 200 MB; the 20 MB title listed in under 5 s; the
conversion flood under 20 s of the program's own CPU.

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
import json

BUILD = benchlib.build_folder()
DRIVER = benchlib.driver(BUILD, "bench_downloader_driver")
CONVERT_DRIVER = benchlib.driver(BUILD, "bench_convert_driver")
TIMEOUT = 900

# 500 MB of the warnings a broken source gives, written in large blocks.
FLOOD_FFMPEG = r'''#!/bin/sh
case " $* " in *" -encoders "*) exec REAL_FFMPEG "$@";; esac
exec python3 -c "import sys
line = b'[mpeg4 @ 0x55d0c0a1b2c0] ac-tex damaged at 12 7, concealing 80 errors in P frame\\n'
block = line * (65536 // len(line))
for _ in range(500 * 1000 * 1000 // len(block)): sys.stderr.buffer.write(block)
sys.stderr.buffer.write(b'Error while decoding stream #0:0: Invalid data found when processing input\\n')
sys.exit(1)"
'''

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


def wait_with_usage(p):
    """Waits for `p` (at most TIMEOUT); returns (exit status or None, seconds, peak MB)."""
    start = time.monotonic()
    deadline = start + TIMEOUT
    while True:
        # wait4 gives this child's own peak resident size.
        pid, status, usage = os.wait4(p.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            p.kill()
            pid, status, usage = os.wait4(p.pid, 0)
            status = None
            break
        time.sleep(0.05)
    if status is not None:
        status = os.waitstatus_to_exitcode(status)
    return status, time.monotonic() - start, usage.ru_maxrss / 1024.0


def conversion_flood(work):
    if not os.path.exists(CONVERT_DRIVER):
        return "convert flood: missing %s" % CONVERT_DRIVER
    progdir = os.path.join(work, "convert-prog")
    os.mkdir(progdir)
    tool = os.path.join(progdir, "ffmpeg")
    with open(tool, "w") as f:
        f.write(FLOOD_FFMPEG.replace("REAL_FFMPEG", shutil.which("ffmpeg") or "false"))
    os.chmod(tool, stat.S_IRWXU)
    clip = os.path.join(work, "clip.avi")
    with open(clip, "wb") as f:
        f.write(b"RIFF" + bytes(4096))  # never read: the stand-in fails it
    p = subprocess.Popen([CONVERT_DRIVER, clip, progdir], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    status, seconds, peak = wait_with_usage(p)
    out = p.stdout.read().decode(errors="replace").strip().splitlines()
    if status is None:
        return "convert flood: timed out after %d s, peak %.0f MB" % (TIMEOUT, peak)
    try:
        rec = json.loads(out[-1])
    except (IndexError, ValueError):
        return "convert flood: driver failed (status %d)" % status
    log = rec.get("log", "").strip().splitlines()
    return ("convert flood: %6.2f s, peak %5.0f MB, program's own CPU %.2f s (ffmpeg's %.2f s); "
            "item log ends: %r" % (seconds, peak, rec["self_cpu"], rec["child_cpu"], log[-1] if log else ""))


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
            p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 env=dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"]))
            status, seconds, peak = wait_with_usage(p)
            out = p.stdout.read().decode(errors="replace").split()
            if status is None:
                results.append("%-5s %-6s: timed out after %d s, peak %.0f MB" % (case, how, TIMEOUT, peak))
            elif status != 0 or not out:
                results.append("%-5s %-6s: driver failed (status %d)" % (case, how, status))
            else:
                results.append("%-5s %-6s: %6.2f s, peak %5.0f MB, %s record(s)/frame(s)"
                               % (case, how, seconds, peak, out[1]))
            print(results[-1], flush=True)
    print(conversion_flood(work), flush=True)
    shutil.rmtree(work, ignore_errors=True)
    print("targets: peak < 200 MB; the 20 MB title listed in < 5 s; the conversion flood < 20 s of own CPU")


if __name__ == "__main__":
    main()
