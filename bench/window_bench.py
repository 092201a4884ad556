#!/usr/bin/python3
"""Benchmark of the window under its own Xvfb (not a test).

Usage: window_bench.py PATH_TO_INTRO   (best with a release build)

Measures:
- startup: from starting `intro` to the first picture of the intro on the screen
  (the opening flash turns the window white), sampled by screen grabs;
- CPU time of the `intro` process over 10 s of scrolling, from /proc, in % of one
  core (and the X server's, which does the final copies to the screen);
- frame pacing: the intervals between `retrace` lines of the real-time trace.
Goals: first picture within 150 ms, under 5% of one core, intervals of 14.27 ms
with a standard deviation under 0.5 ms.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import ImageGrab

SCREEN = (1280, 1024)
STARTUP_RUNS = 5
SCROLL_SECONDS = 10.0
SCROLLER_START = 1.5  # seconds after the window appears: the flash is over


def StartXvfb():
    read_end, write_end = os.pipe()
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
         "-nolisten", "tcp", "-br", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        return process, ":" + pipe.readline().strip()


def Env(display):
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["DISPLAY"] = display
    return env


def CpuSeconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of stat(5), counted after the command name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def SendKey(display, key):
    subprocess.run(["xdotool", "key", key], env=Env(display), check=True)


def Startup(intro, display):
    """Seconds from exec to the first non-black screen centre (the window is centred)."""
    centre = (SCREEN[0] // 2, SCREEN[1] // 2)
    start = time.monotonic()
    process = subprocess.Popen([intro], env=Env(display), stdout=subprocess.DEVNULL)
    seen = None
    while time.monotonic() - start < 5.0:
        pixel = ImageGrab.grab(xdisplay=display).getpixel(centre)
        if pixel != (0, 0, 0):
            seen = time.monotonic() - start
            break
    time.sleep(0.2)
    SendKey(display, "space")
    process.wait(timeout=10)
    return seen


def Scrolling(intro, display, xvfb_pid, trace):
    process = subprocess.Popen([intro, "--trace", trace], env=Env(display),
                               stdout=subprocess.DEVNULL)
    time.sleep(SCROLLER_START)
    cpu_start, server_start, wall_start = (CpuSeconds(process.pid), CpuSeconds(xvfb_pid),
                                           time.monotonic())
    time.sleep(SCROLL_SECONDS)
    cpu_end, server_end, wall_end = (CpuSeconds(process.pid), CpuSeconds(xvfb_pid),
                                     time.monotonic())
    SendKey(display, "space")
    status = process.wait(timeout=10)
    wall = wall_end - wall_start
    return (100 * (cpu_end - cpu_start) / wall, 100 * (server_end - server_start) / wall,
            status)


def Pacing(trace):
    times = []
    with open(trace) as lines:
        for line in lines:
            fields = line.split()
            if fields[1] == "retrace":
                times.append(int(fields[0]) / 1000)
    intervals = [b - a for a, b in zip(times, times[1:])]
    # Leave out the first second: start-up, the flash and the logo being drawn.
    steady = intervals[70:]
    return (len(steady), statistics.mean(steady), statistics.pstdev(steady),
            min(steady), max(steady))


def main():
    intro = os.path.abspath(sys.argv[1])
    xvfb, display = StartXvfb()
    try:
        time.sleep(0.5)
        Startup(intro, display)  # warms the file cache
        startups = [Startup(intro, display) for _ in range(STARTUP_RUNS)]
        with tempfile.TemporaryDirectory() as tmp:
            trace = os.path.join(tmp, "trace")
            cpu, server, status = Scrolling(intro, display, xvfb.pid, trace)
            count, mean, spread, shortest, longest = Pacing(trace)
    finally:
        xvfb.terminate()
        xvfb.wait()

    shown = [s * 1000 for s in startups if s is not None]
    print(f"first picture: median {statistics.median(shown):.0f} ms, "
          f"best {min(shown):.0f} ms, worst {max(shown):.0f} ms "
          f"({len(shown)} of {STARTUP_RUNS} runs; screen grabs every ~15 ms)")
    print(f"CPU while scrolling: {cpu:.1f}% of one core (X server: {server:.1f}%), "
          f"over {SCROLL_SECONDS:.0f} s; exit status {status}")
    print(f"retrace intervals: mean {mean:.3f} ms, standard deviation {spread:.3f} ms, "
          f"shortest {shortest:.3f} ms, longest {longest:.3f} ms ({count} intervals)")


if __name__ == "__main__":
    main()
