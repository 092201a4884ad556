#!/usr/bin/python3
"""Benchmark of the one-file page in headless Chromium (not a test).

Usage: web_bench.py PATH_TO_INTRO_HTML [SCREENSHOT.png]

Measures:
- the page's size, and how much of it is the program (JavaScript with the
  WebAssembly inside it as base64);
- first picture: from the page's navigation start to its first picture on the
  canvas, over fresh loads from a server on 127.0.0.1;
- frame pacing: the intervals between pictures over 10 s of scrolling.
Goals: under 150 KB, first picture within 100 ms, intervals of 14.27 ms.
With SCREENSHOT, saves the page as the browser shows it while the text scrolls.
"""

import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from web_browser import PageServer, StartBrowser  # noqa: E402

LOADS = 10
SCROLL_SECONDS = 10.0
SCROLLER_START = 2.5  # seconds after loading: the flash is over, the text has entered


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    page = sys.argv[1]
    scratch = tempfile.mkdtemp(prefix="web_bench.")
    served = os.path.join(scratch, "served")
    os.mkdir(served)
    shutil.copy(page, os.path.join(served, "intro.html"))
    server = PageServer(served)
    browser = StartBrowser(os.path.join(scratch, "profile"))
    try:
        size = os.path.getsize(page)
        print(f"page: {size} bytes ({size / 1024:.1f} KiB)")

        firsts = []
        for _ in range(LOADS):
            browser.get("about:blank")
            browser.get(server.url)
            deadline = time.monotonic() + 10
            while not browser.execute_script("return IntroPage.frameTimes.length"):
                if time.monotonic() > deadline:
                    raise SystemExit("no picture came")
                time.sleep(0.01)
            firsts.append(browser.execute_script("return IntroPage.frameTimes[0]"))
        print(f"first picture after navigation start: median {statistics.median(firsts):.1f} ms,"
              f" range {min(firsts):.1f}-{max(firsts):.1f} ms over {LOADS} loads")

        time.sleep(SCROLLER_START)
        first = browser.execute_script("return IntroPage.frameTimes.length")
        time.sleep(SCROLL_SECONDS)
        times = browser.execute_script("return IntroPage.frameTimes.slice(arguments[0])", first)
        intervals = [b - a for a, b in zip(times, times[1:])]
        print(f"frame intervals: mean {statistics.mean(intervals):.3f} ms, standard deviation "
              f"{statistics.stdev(intervals):.3f} ms, {len(intervals)} intervals")
        if len(sys.argv) == 3:
            browser.save_screenshot(sys.argv[2])
            print(f"screenshot: {sys.argv[2]}")
    finally:
        browser.quit()
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
