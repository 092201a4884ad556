#!/usr/bin/python3
"""Benchmark of how the window's pictures meet real time (not a test).

Usage: window_lateness.py PATH_TO_INTRO [--seconds S] [--cores N,N...]

For each picture the window puts on screen, the window writes how late it was
against its display start's instant on the paced clock (origin + instant), into
the file INTRO_LATENESS_LOG names. This runs the window under an Xvfb of its own
for S seconds of scrolling (10 by default), then presses Space, in six cases: on
two cores (the first two this process may use, or --cores) and on all of them;
each quiet, with `--record x.mp4`, and beside a CPU load (one busy process a core,
on the same cores). Xvfb, the window and the load are all held to the cores of
the case. It prints the median, 99th percentile and worst lateness in
milliseconds, over the pictures after the first second (the window's start-up).
Each picture counts against the display start in whose frame the machine's time
stands when it is shown; below zero, the machine ran ahead to that display start
(by at most 2 ms) and the window showed it before its instant.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from common import Env, WaitFor, Xvfb  # noqa: E402

FIRST_SECOND = 70  # pictures of the start-up, left out
ALL_CORES = os.sched_getaffinity(0)  # this process's cores, given back after each case


def Pinned(cores):
    return ["taskset", "-c", ",".join(str(core) for core in sorted(cores))]


def Lateness(intro, cores, extra, load, seconds, tmp):
    """The lateness in milliseconds of each picture shown after the first second."""
    log = os.path.join(tmp, "lateness.log")
    busy = [subprocess.Popen([*Pinned(cores), sys.executable, "-c", "while True: pass"])
            for _ in cores] if load else []
    xvfb = None
    try:
        os.sched_setaffinity(0, cores)  # Xvfb is started from here
        xvfb = Xvfb()
        process = subprocess.Popen([*Pinned(cores), intro, *extra],
                                   env=Env(xvfb.display, INTRO_LATENESS_LOG=log),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        WaitFor("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^intro$"], env=Env(xvfb.display),
            capture_output=True).stdout.strip(), 30)
        time.sleep(seconds)
        subprocess.run(["xdotool", "key", "space"], env=Env(xvfb.display), check=True)
        process.wait(timeout=120)
    finally:
        for process in busy:
            process.kill()
            process.wait()
        if xvfb is not None:
            xvfb.stop()
        os.sched_setaffinity(0, ALL_CORES)
    with open(log) as lines:
        return [int(line) / 1000 for line in lines][FIRST_SECOND:]


def Summary(values):
    ordered = sorted(values)
    p99 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))]
    return (f"{len(values)} pictures: median {statistics.median(values):.3f} ms, "
            f"p99 {p99:.3f} ms, worst {ordered[-1]:.3f} ms")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("intro")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--cores", help="the two cores of the two-core cases, e.g. 0,1")
    args = parser.parse_args()
    two = ({int(core) for core in args.cores.split(",")} if args.cores
           else set(sorted(ALL_CORES)[:2]))
    with tempfile.TemporaryDirectory() as tmp:
        recording = ["--record", os.path.join(tmp, "x.mp4")]
        for cores_name, cores in (("two cores", two), (f"{len(ALL_CORES)} cores", ALL_CORES)):
            for case, extra, load in (("quiet", [], False), ("--record x.mp4", recording, False),
                                      ("beside a CPU load", [], True)):
                values = Lateness(args.intro, cores, extra, load, args.seconds, tmp)
                print(f"{cores_name}, {case}: {Summary(values)}", flush=True)


if __name__ == "__main__":
    main()
