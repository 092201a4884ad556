#!/usr/bin/python3
"""Benchmark of the one-file page in three browser engines (not a test).

Usage: web_bench.py PATH_TO_INTRO_HTML [--intro PATH_TO_INTRO]
                    [--engine chromium|firefox|webkitgtk ...] [--screenshot PNG]

Measures, in each engine (all three unless --engine names some):
- the page's size, and how much of it is the program;
- first picture: from the page's navigation start to its first picture on the
  canvas, over fresh loads from a server on 127.0.0.1;
- frame pacing: the intervals between pictures over 10 s of scrolling;
- the CPU of the browser's processes meanwhile, in % of one core, each kind of
  process apart (WebKitGTK's includes the Xvfb it draws into);
and with --intro, the window's CPU and its X server's over the same time, beside.
Goals: under 150 KB, first picture within 100 ms, intervals of 14.27 ms.
With --screenshot, saves the page as Chromium shows it while the text scrolls.
"""

import argparse
import collections
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from common import Env, WaitFor, Xvfb  # noqa: E402
from web_browser import ENGINES, PageServer, ServedFolder, StartBrowser  # noqa: E402
from window_bench import CpuSeconds, Measure  # noqa: E402

LOADS = 10
SCROLL_SECONDS = 10.0
SCROLLER_START = 2.5  # seconds after loading: the flash is over, the text has entered


def Kind(pid):
    """What a browser process is: Chromium's --type, Firefox's content process type, or
    the program's name."""
    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
        # Chromium and Firefox rewrite theirs as one line with spaces.
        words = cmdline.read().decode(errors="replace").replace("\0", " ").split()
    for word in words:
        if word.startswith("--type="):
            return word[len("--type="):]
    if "-contentproc" in words or "-isForBrowser" in words:
        return "content " + words[-1]
    return os.path.basename(words[0]) if words else "?"


def CpuByKind(pids):
    cpu = collections.Counter()
    for pid in pids:
        try:
            cpu[(pid, Kind(pid))] = CpuSeconds(pid)
        except OSError:
            pass  # a process that ended meanwhile
    return cpu


def PageFigures(browser, url, extra_pids):
    firsts = []
    for _ in range(LOADS):
        browser.Open("about:blank")
        browser.Open(url)
        WaitFor("a picture", lambda: browser.Script("return IntroPage.frameTimes.length"), 10)
        firsts.append(browser.Script("return IntroPage.frameTimes[0]"))
    print(f"  first picture after navigation start: median {statistics.median(firsts):.1f} ms,"
          f" range {min(firsts):.1f}-{max(firsts):.1f} ms over {LOADS} loads")

    time.sleep(SCROLLER_START)
    first = browser.Script("return IntroPage.frameTimes.length")
    pids = browser.Processes() + extra_pids
    start, wall_start = CpuByKind(pids), time.monotonic()
    time.sleep(SCROLL_SECONDS)
    end, wall = CpuByKind(pids), time.monotonic() - wall_start
    times = browser.Script("return IntroPage.frameTimes.slice(arguments[0])", first)
    intervals = [b - a for a, b in zip(times, times[1:])]
    print(f"  frame intervals: mean {statistics.mean(intervals):.3f} ms, standard deviation "
          f"{statistics.stdev(intervals):.3f} ms, {len(intervals)} intervals")

    kinds = collections.Counter()
    for key in end.keys() & start.keys():
        kinds[key[1]] += 100 * (end[key] - start[key]) / wall
    shown = ", ".join(f"{kind} {share:.1f}%" for kind, share in kinds.most_common() if share >= 0.1)
    print(f"  CPU while scrolling: {sum(kinds.values()):.1f}% of one core ({shown})")


def WindowFigures(intro):
    xvfb = Xvfb()
    try:
        cpu, server, resident = Measure([intro], Env(xvfb.display), xvfb.display,
                                        xvfb.process.pid, SCROLL_SECONDS)
    finally:
        xvfb.stop()
    print(f"window, beside: CPU {cpu:.2f}% of one core, X server {server:.2f}%, "
          f"resident {resident:.1f} MB")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("page")
    parser.add_argument("--intro")
    parser.add_argument("--engine", action="append", choices=list(ENGINES))
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    size = os.path.getsize(args.page)
    print(f"page: {size} bytes ({size / 1024:.1f} KiB)")

    scratch = tempfile.mkdtemp(prefix="web_bench.")
    server = PageServer(ServedFolder(args.page, os.path.join(scratch, "served")))
    try:
        for engine in args.engine or list(ENGINES):
            browser = StartBrowser(engine, os.path.join(scratch, engine))
            try:
                print(f"{browser.name}:")
                own_display = getattr(browser, "xvfb", None)
                PageFigures(browser, server.Url("intro.html"),
                            [own_display.process.pid] if own_display else [])
                if args.screenshot and engine == "chromium":
                    browser.Screenshot(args.screenshot)
                    print(f"  screenshot: {args.screenshot}")
            finally:
                browser.Quit()
        if args.intro:
            WindowFigures(os.path.abspath(args.intro))
    finally:
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
