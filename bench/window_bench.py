#!/usr/bin/python3
"""Benchmark of the window under its own Xvfb (not a test).

Usage: window_bench.py PATH_TO_INTRO [--runs N] [--seconds S] [--startup-only]
                       [--screen WxH] [--no-window-manager] [--floor PATH]
(best with a release build; the floor program is the build's bench/window_floor)

Measures:
- startup: from starting `intro` to the first picture of the intro on the screen
  (the opening flash turns the window white), sampled by reading the screen's
  centre pixel;
- CPU while the scroller runs, in % of one core, of the `intro` process and of the
  X server (which does the final copies to the screen), from /proc, at the default
  size, `--scale 1` and `--scale 4`, with the resident memory at the end;
- the CPU of the intro's threads: the window's (the main thread) and the others
  (the intro's own, and the signal watcher that sleeps);
- the same for DOSBox running a DOS program that polls the retrace in a loop (see
  retrace_loop.py), when DOSBox is installed, and our CPU as a share of its;
- the same for the floor program (window_floor.cpp): one wake a frame, the band
  scaled and put on a window of the intro's size through shared memory, with a
  flush only and with a round trip (--sync), and our CPU against it;
- frame pacing: the intervals between `retrace` lines of a real-time trace.
The runs of the different programs alternate, so that a change in the machine's
load touches them alike.
The screen is 1280 x 1024 with openbox as its window manager (when installed),
unless told otherwise.
Goals: first picture within 50 ms; at the default size 1% of one core on a
1280 x 1024 screen, 1.2% on 1600 x 1200, and within 1.2 times the floor; 1.5% at
`--scale 4`; under 16 MB resident at the default size; intervals of 14.27 ms with
a standard deviation under 0.5 ms.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from common import Env, ScreenPixels, Xvfb  # noqa: E402

SCREEN = [1280, 1024]  # set from --screen
STARTUP_RUNS = 5
SCROLLER_START = 3.0  # seconds after the start: the flash is over, the text scrolls


def CpuSeconds(pid, thread=None):
    path = f"/proc/{pid}/stat" if thread is None else f"/proc/{pid}/task/{thread}/stat"
    with open(path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of stat(5), counted after the command name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def ResidentMegabytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def SendKey(display, key):
    subprocess.run(["xdotool", "key", key], env=Env(display), check=True)


def Startup(intro, display):
    """Seconds from exec to the first non-black screen centre (the window is centred)."""
    centre = ScreenPixels(display)
    start = time.monotonic()
    process = subprocess.Popen([intro], env=Env(display), stdout=subprocess.DEVNULL)
    seen = None
    while time.monotonic() - start < 5.0:
        if centre.Read(SCREEN[0] // 2, SCREEN[1] // 2) != (0, 0, 0):
            seen = time.monotonic() - start
            break
    centre.Close()
    time.sleep(0.2)
    SendKey(display, "space")
    process.wait(timeout=10)
    return seen


def Measure(command, env, display, xvfb_pid, seconds):
    """CPU of the program, of its main thread and of the X server over `seconds` of
    scrolling, in % of one core, and the program's resident megabytes at the end."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        time.sleep(SCROLLER_START)
        cpu_start, main_start, server_start, wall_start = (
            CpuSeconds(process.pid), CpuSeconds(process.pid, process.pid), CpuSeconds(xvfb_pid),
            time.monotonic())
        time.sleep(seconds)
        cpu_end, main_end, server_end, wall_end = (
            CpuSeconds(process.pid), CpuSeconds(process.pid, process.pid), CpuSeconds(xvfb_pid),
            time.monotonic())
        resident = ResidentMegabytes(process.pid)
        SendKey(display, "space")
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass  # a key that went to no window: the program is stopped below
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait(timeout=10)
    wall = wall_end - wall_start
    return (100 * (cpu_end - cpu_start) / wall, 100 * (server_end - server_start) / wall,
            resident, 100 * (main_end - main_start) / wall)


def Pacing(intro, display, trace, seconds):
    process = subprocess.Popen([intro, "--trace", trace], env=Env(display),
                               stdout=subprocess.DEVNULL)
    time.sleep(SCROLLER_START + seconds)
    SendKey(display, "space")
    process.wait(timeout=10)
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


def DosboxCommand(folder):
    """DOSBox running the retrace loop, with its settings file in `folder`."""
    com = os.path.join(folder, "RETRACE.COM")
    subprocess.run([sys.executable, os.path.join(HERE, "retrace_loop.py"), com], check=True)
    return ["dosbox", "-c", f"mount c {folder}", "-c", "c:", "-c", "RETRACE.COM", "-c", "exit"]


def Summary(name, figures):
    cpu = [f[0] for f in figures]
    server = [f[1] for f in figures]
    resident = [f[2] for f in figures]
    threads = ""
    if name.startswith("intro"):
        window = statistics.mean(f[3] for f in figures)
        threads = (f" (window thread {window:.2f}%, "
                   f"the others {statistics.mean(cpu) - window:.2f}%)")
    print(f"{name}: CPU {statistics.mean(cpu):.2f}% of one core{threads} "
          f"(runs {', '.join(f'{c:.2f}' for c in cpu)}), X server {statistics.mean(server):.2f}%, "
          f"resident {statistics.mean(resident):.1f} MB")
    return statistics.mean(cpu)


def DefaultWindowSize(intro, display):
    """The size of the intro's window at its default scale on this screen."""
    process = subprocess.Popen([intro], env=Env(display), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(process.pid)], env=Env(display), capture_output=True,
                               text=True, timeout=10).stdout.split()
        geometry = subprocess.run(["xdotool", "getwindowgeometry", found[0]], env=Env(display),
                                  capture_output=True, text=True, timeout=10).stdout
        size = geometry.split("Geometry:")[1].split()[0]
    finally:
        process.terminate()
        process.wait(timeout=10)
    return size


def Programs(intro, floor, display, tmp):
    """What runs while the scroller runs: the intro at three sizes, DOSBox, and the
    floor program at the intro's default size."""
    programs = {
        "intro, default size": ([intro], Env(display)),
        "intro, --scale 1": ([intro, "--scale", "1"], Env(display)),
        "intro, --scale 4": ([intro, "--scale", "4"], Env(display)),
    }
    if shutil.which("dosbox"):
        # DOSBox keeps its settings in the home folder: a fresh one of ours.
        programs["DOSBox, retrace loop"] = (
            DosboxCommand(tmp), Env(display, HOME=tmp, SDL_VIDEO_CENTERED="1"))
    if floor:
        size = DefaultWindowSize(intro, display)
        programs[f"floor, {size}, flush"] = ([floor, size], Env(display))
        programs[f"floor, {size}, round trip"] = ([floor, "--sync", size], Env(display))
    return programs


def StartWindowManager(display, home):
    """openbox on the display, with a home folder of its own; None without it."""
    if not shutil.which("openbox"):
        return None
    process = subprocess.Popen(["openbox"], env=Env(display, HOME=home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    return process


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("intro")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--startup-only", action="store_true")
    parser.add_argument("--screen", default="1280x1024")
    parser.add_argument("--no-window-manager", action="store_true")
    parser.add_argument("--floor")
    args = parser.parse_args()
    intro = os.path.abspath(args.intro)
    SCREEN[:] = [int(n) for n in args.screen.split("x")]
    floor = args.floor or os.path.join(os.path.dirname(intro), "..", "bench", "window_floor")
    floor = os.path.abspath(floor) if os.path.exists(floor) else None

    xvfb = Xvfb(tuple(SCREEN))
    display = xvfb.display
    figures, pacing, manager = {}, None, None
    with tempfile.TemporaryDirectory() as tmp:
        try:
            time.sleep(0.5)
            if not args.no_window_manager:
                manager = StartWindowManager(display, tmp)
            print(f"screen {SCREEN[0]} x {SCREEN[1]}, "
                  f"{'openbox' if manager else 'no window manager'}")
            Startup(intro, display)  # warms the file cache
            startups = [Startup(intro, display) for _ in range(STARTUP_RUNS)]
            if not args.startup_only:
                programs = Programs(intro, floor, display, tmp)
                figures = {name: [] for name in programs}
                for _ in range(args.runs):
                    for name, (command, env) in programs.items():
                        figures[name].append(
                            Measure(command, env, display, xvfb.process.pid, args.seconds))
                pacing = Pacing(intro, display, os.path.join(tmp, "trace"), args.seconds)
        finally:
            if manager:
                manager.terminate()
                manager.wait()
            xvfb.stop()

    shown = [s * 1000 for s in startups if s is not None]
    print(f"first picture: median {statistics.median(shown):.0f} ms, "
          f"best {min(shown):.0f} ms, worst {max(shown):.0f} ms "
          f"({len(shown)} of {STARTUP_RUNS} runs)")
    if pacing is None:
        return
    print(f"while scrolling, {args.runs} runs of {args.seconds:.0f} s each:")
    means = {name: Summary(name, runs) for name, runs in figures.items()}
    if "DOSBox, retrace loop" in means:
        dosbox = means["DOSBox, retrace loop"]
        print(f"intro at the default size / DOSBox: {means['intro, default size'] / dosbox:.2f}")
    for name, cpu in means.items():
        if name.startswith("floor"):
            print(f"intro at the default size / {name}: {means['intro, default size'] / cpu:.2f}")
    count, mean, spread, shortest, longest = pacing
    print(f"retrace intervals: mean {mean:.3f} ms, standard deviation {spread:.3f} ms, "
          f"shortest {shortest:.3f} ms, longest {longest:.3f} ms ({count} intervals)")


if __name__ == "__main__":
    main()
