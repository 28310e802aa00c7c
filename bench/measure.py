#!/usr/bin/env python3
"""Whole-process measurements of the release build: start-up, level opening, whole moves through
brisk-headless, memory, the desktop window's first frame and the asset tree.

    bench/measure.py [--build build/release] [--runs 20] [--cpu 0] [--only NAME,...]

Every run is pinned to the given cores (taskset -c CPU: one, or a list such as 2,3). Times are
wall clock from just before exec to the process's end (or, for the window, to its first drawn
frame); the table gives the minimum and the median over the runs, since a loaded machine only
ever adds time. Memory: the peak resident set of the process (ru_maxrss) and the peak of its
anonymous memory (heap, stacks, private maps), sampled from /proc every half millisecond.
Scenarios:

  start    brisk-headless to the title screen's first frame (script: dump); the syncs a fresh
           profile's store makes on the way and at exit (strace); with --callgrind also the
           instructions the start takes
  level    the same, then level 1 opened and dumped; opening = level - start (CPU time)
  moves    a recorded script of whole moves on level 7 against the same script without them;
           with --callgrind also the instructions a move takes (valgrind's count, the same on a
           busy machine as on a quiet one)
  memory   title, map and a level (press lbStart, level 1, settle): peak anonymous and resident
  window   brisk under Xvfb on Mesa's software renderer: first drawn frame, peak memory; beside
           each, the bare SDL + GLES2 window (bench/bare_window.c) measured in turns in the same
           run, and the game's share (Brisk minus the bare window) against its target
  assets   the size of the runtime asset tree
"""
import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def status_kb(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_once(cmd, cpu, stdin_text="", env=None, sample=False):
    """Runs cmd once; returns (wall ms, CPU ms, peak anonymous kB when sampled, stdout, stderr)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    full = ["taskset", "-c", str(cpu)] + cmd
    t0 = time.monotonic_ns()
    e = dict(os.environ, **(env or {}))
    e["BRISK_PROBE_T0"] = str(t0)
    p = subprocess.Popen(full, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=e)
    peak_anon = [0]
    done = threading.Event()

    def sampler():
        while not done.is_set():
            peak_anon[0] = max(peak_anon[0], status_kb(p.pid, "RssAnon"))
            time.sleep(0.0005)

    th = threading.Thread(target=sampler) if sample else None
    if th:
        th.start()
    out, err = p.communicate(stdin_text.encode())
    wall = (time.monotonic_ns() - t0) / 1e6
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000
    done.set()
    if th:
        th.join()
    if p.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} exited {p.returncode}: {err.decode()[-400:]}")
    return wall, cpu, peak_anon[0], out.decode(), err.decode()


def peak_rss_kb(cmd, cpu, stdin_text="", env=None):
    """Peak resident set of one run, through GNU time's format."""
    tf = tempfile.NamedTemporaryFile(delete=False)
    tf.close()
    full = ["/usr/bin/time", "-f", "%M", "-o", tf.name, "taskset", "-c", str(cpu)] + cmd
    try:
        subprocess.run(full, input=stdin_text.encode(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, **(env or {})), check=True)
        with open(tf.name) as f:
            return int(f.read().strip().splitlines()[-1])
    finally:
        os.unlink(tf.name)


def summary(values):
    return min(values), statistics.median(values)


class Headless:
    def __init__(self, build, cpu):
        self.exe = os.path.join(build, "app", "brisk-headless")
        self.cpu = cpu

    def times(self, script, runs, sample=False):
        """Wall and CPU times of `runs` runs of the script, and their peak anonymous memory."""
        walls, cpus, anons = [], [], []
        for _ in range(runs):
            wall, cpu, anon, _, _ = run_once([self.exe, "--script", "-"], self.cpu, script, sample=sample)
            walls.append(wall)
            cpus.append(cpu)
            anons.append(anon)
        return walls, cpus, anons


def basic_types(cell):
    return cell and 1 <= cell["type"] <= 6 and cell["power"] in (0,)


def find_swap(board, tried):
    """The first swap in board order that lines up three plain pieces, skipping tried ones."""
    def t(x, y):
        if 0 <= x < 9 and 0 <= y < 9 and basic_types(board[x][y]):
            return board[x][y]["type"]
        return 0

    def line(g, x, y):
        k = g(x, y)
        if not k:
            return False
        def run(dx, dy):
            n, i = 0, 1
            while g(x + dx * i, y + dy * i) == k:
                n, i = n + 1, i + 1
            return n
        return run(-1, 0) + run(1, 0) >= 2 or run(0, -1) + run(0, 1) >= 2

    for x in range(9):
        for y in range(9):
            for dx, dy, name in ((1, 0, "right"), (0, 1, "up")):
                if (x, y, name) in tried or not t(x, y) or not t(x + dx, y + dy):
                    continue
                def g(cx, cy):
                    if (cx, cy) == (x, y):
                        return t(x + dx, y + dy)
                    if (cx, cy) == (x + dx, y + dy):
                        return t(x, y)
                    return t(cx, cy)
                if line(g, x, y) or line(g, x + dx, y + dy):
                    return x, y, name
    return None


def record_moves(exe, level, count):
    """Plays `count` whole moves of `level` through a pipe and returns the script lines."""
    head = ["seed 1", "set gl 999", f"level {level}", "moves 999"]
    p = subprocess.Popen([exe, "--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
    for line in head:
        p.stdin.write(line + "\n")
    lines, made, tried = [], 0, set()
    while made < count:
        p.stdin.write("dump\n")
        p.stdin.flush()
        state = json.loads(p.stdout.readline())
        if state["isFinish"]:
            break
        swap = find_swap(state["board"], tried)
        if not swap:
            break
        cmd = f"swap {swap[0]} {swap[1]} {swap[2]}"
        p.stdin.write(cmd + "\nsettle\ndump\n")
        p.stdin.flush()
        after = json.loads(p.stdout.readline())
        lines += [cmd, "settle"]
        if after["leftStep"] < state["leftStep"]:
            made, tried = made + 1, set()
        else:
            tried.add(swap)
    p.stdin.close()
    p.wait()
    return head, lines, made


def instructions(exe, script):
    """Instructions the run of the script takes, counted by callgrind."""
    out = tempfile.NamedTemporaryFile(delete=False)
    out.close()
    try:
        p = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out.name}", exe, "--script", "-"],
                           input=script.encode(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    finally:
        os.unlink(out.name)
    for line in p.stderr.decode().splitlines():
        if "Collected :" in line:
            return int(line.split()[-1])
    raise RuntimeError("callgrind gave no count")


def syncs(exe):
    """fsync and fdatasync calls of a run to the title and out, on a fresh profile, by strace."""
    if not shutil.which("strace"):
        print("syncs: no strace (apt-get install strace); skipped", file=sys.stderr)
        return None
    data = tempfile.mkdtemp()
    trace = os.path.join(data, "..", os.path.basename(data) + ".strace")
    try:
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=fsync,fdatasync", "-o", trace, exe, "--script", "-",
                        "--data", data], input=b"dump\n", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
        with open(trace) as f:
            return sum(1 for line in f if "sync(" in line)
    finally:
        shutil.rmtree(data, ignore_errors=True)
        if os.path.exists(trace):
            os.unlink(trace)


def fmt(v):
    return f"{v:.1f}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--cpu", default="0", help="the cores to pin to, as taskset takes them (0 or 2,3)")
    ap.add_argument("--only", default="start,level,moves,memory,window,assets")
    ap.add_argument("--callgrind", action="store_true",
                    help="start, moves: also count instructions under callgrind")
    args = ap.parse_args()
    only = set(args.only.split(","))
    h = Headless(args.build, args.cpu)
    rows = []

    if only & {"start", "level"}:
        start, start_cpu, _ = h.times("dump\n", args.runs)
        rows.append(("start to the title's first frame (headless), wall ms", *summary(start)))
        rows.append(("the same, CPU ms (user + system)", *summary(start_cpu)))
        n = syncs(h.exe)
        if n is not None:
            rows.append(("fresh profile: fsync and fdatasync calls, to the title and out", n, 0))
        if args.callgrind:
            rows.append(("start to the title (headless), instructions (callgrind), millions",
                         instructions(h.exe, "dump\n") / 1e6, 0))
        if "level" in only:
            lvl, lvl_cpu, _ = h.times("level 1\ndump\n", args.runs)
            rows.append(("start, level 1 opened and dumped (headless), wall ms", *summary(lvl)))
            rows.append(("the same, CPU ms", *summary(lvl_cpu)))
            rows.append(("level opening (the difference), CPU ms", min(lvl_cpu) - min(start_cpu),
                         statistics.median(lvl_cpu) - statistics.median(start_cpu)))

    if "moves" in only:
        head, lines, made = record_moves(h.exe, 7, 100)
        base = "\n".join(head) + "\n"
        full = base + "\n".join(lines) + "\n"
        # The rate is the difference of two minimums: as many runs as asked (each is short),
        # taken in turns so that a change in the machine's load weighs on both alike.
        with_cpu, without_cpu = [], []
        for _ in range(max(10, args.runs)):
            with_cpu += h.times(full, 1)[1]
            without_cpu += h.times(base, 1)[1]
        per = (min(with_cpu) - min(without_cpu)) / made
        rows.append((f"{made} whole moves of level 7 through brisk-headless, CPU ms", *summary(with_cpu)))
        rows.append(("the same script without the moves, CPU ms", *summary(without_cpu)))
        rows.append(("whole moves per second of CPU through brisk-headless", 1000 / per if per > 0 else 0, 0))
        if args.callgrind:
            per_move = (instructions(h.exe, full) - instructions(h.exe, base)) / made
            rows.append(("instructions per whole move through brisk-headless (callgrind), thousands",
                         per_move / 1000, 0))

    if "memory" in only:
        script = "dump\npress lbStart\nwait 1\nlevel 1\nsettle\nwait 2\ndump\n"
        _, _, anons = h.times(script, 5, sample=True)
        rss = [peak_rss_kb([h.exe, "--script", "-"], args.cpu, script) for _ in range(3)]
        rows.append(("title, map, level 1: peak anonymous memory (headless), MB", max(anons) / 1024, 0))
        rows.append(("title, map, level 1: peak resident (headless), MB", min(rss) / 1024, 0))
        # The same screens drawn offscreen on Mesa's software renderer, a screenshot of each.
        shots = tempfile.mkdtemp()
        drawn = "".join(f"wait 1\nshot {shots}/{i}.png\n{step}\n" for i, step in
                        enumerate(["press lbStart\nwait 1", "level 1\nwait 1", ""]))
        rss = [peak_rss_kb([h.exe, "--script", "-"], args.cpu, drawn) for _ in range(3)]
        shutil.rmtree(shots, ignore_errors=True)
        rows.append(("the same drawn on llvmpipe (a shot of each screen): peak resident, MB", min(rss) / 1024, 0))

    if "window" in only:
        rows += window(args)

    if "assets" in only:
        tree = os.path.join(args.build, "runtime")
        total = 0
        for d, _, files in os.walk(tree):
            for f in files:
                total += os.path.getsize(os.path.join(d, f))
        rows.append(("asset tree, MB", total / 1e6, 0))

    print(f"| measurement | min | median |")
    print(f"|---|---|---|")
    for name, a, b in rows:
        print(f"| {name} | {fmt(a)} | {fmt(b) if b else '-'} |")
    if SHARES:
        # What the game adds to the platform's own floor: both measured in turns in this run.
        print()
        print("| the desktop window | Brisk | bare window | game's share | target share |")
        print("|---|---|---|---|---|")
        for name, game, floor, target in SHARES:
            print(f"| {name} | {fmt(game)} | {fmt(floor)} | {fmt(game - floor)} | <= {target} |")
    if STEPS:
        print()
        print("| the window's first frame, step by step (median) | drawing thread CPU ms | wall ms "
              "| bare window: CPU ms | wall ms |")
        print("|---|---|---|---|---|")
        for name, cpu, wall, bare in STEPS:
            b = f"{fmt(bare[0])} | {fmt(bare[1])}" if bare else "- | -"
            print(f"| {name} | {fmt(cpu)} | {fmt(wall)} | {b} |")


# The steps to the window's first frame, between the probe's marks (bench/first_frame_probe.c),
# and what the window runs measured of them: (step, CPU ms of the drawing thread, wall ms, the bare
# window's (CPU ms, wall ms) of the same step or None).
STEPS = []
# The window's figures beside the bare window's: (measure, Brisk, bare window, target share).
SHARES = []
WINDOW_STEPS = [
    ("libraries loaded and relocated", "launch", "main"),
    ("start-up before SDL (catalogue)", "main", "video-begin"),
    ("SDL video (X connection, input method)", "video-begin", "video-end"),
    ("window (EGL, Mesa, LLVM loaded)", "window-begin", "window-end"),
    ("GL context", "context-begin", "context-end"),
    ("renderer set-up (shader compiles)", "shaders-begin", "renderer-ready"),
    ("the game starts, title built", "renderer-ready", "frame-begin"),
    ("pictures decoded", "frame-begin", "uploads-begin"),
    ("uploads and draws", "uploads-begin", "swap-begin"),
    ("  of which the first draw (llvmpipe compiles its code)", "draw-begin", "draw-end"),
    ("buffer swap", "swap-begin", "swap-end"),
]


def probe_marks(err):
    """The probe's marks of one launch: {name: (wall ms, drawing thread CPU ms)}."""
    return {l.split()[2]: (float(l.split()[3]), float(l.split()[4]))
            for l in err.splitlines() if l.startswith("probe: mark")}


def step_medians(marks, begin, end):
    """(CPU ms, wall ms) from mark begin to end, median over the launches; None if one lacks them."""
    if not marks or not all((begin == "launch" or begin in m) and end in m for m in marks):
        return None
    since = lambda m, k: m[begin][k] if begin != "launch" else 0.0
    return (statistics.median(m[end][1] - since(m, 1) for m in marks),
            statistics.median(m[end][0] - since(m, 0) for m in marks))


def window(args):
    """The desktop window under Xvfb with Mesa's software renderer (llvmpipe)."""
    if not shutil.which("Xvfb"):
        print("window: no Xvfb (apt-get install xvfb); skipped", file=sys.stderr)
        return []
    tmp = tempfile.mkdtemp()
    probe = os.path.join(tmp, "first_frame_probe.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", probe, os.path.join(HERE, "first_frame_probe.c"), "-ldl"],
                   check=True)
    bare = os.path.join(tmp, "bare_window")
    sdl = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], capture_output=True, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", bare, os.path.join(HERE, "bare_window.c")] + sdl + ["-lGLESv2"], check=True)
    # A display no other server holds: Xvfb picks it and says which.
    readFd, writeFd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writeFd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(writeFd,))
    os.close(writeFd)
    with os.fdopen(readFd) as f:
        display = ":" + f.readline().strip()
    data = tempfile.mkdtemp()
    env = {"DISPLAY": display, "LD_PRELOAD": probe, "LIBGL_ALWAYS_SOFTWARE": "1", "XDG_DATA_HOME": data,
           "SDL_AUDIODRIVER": "dummy", "BRISK_SERVICE_URL": "http://127.0.0.1:9"}
    exe = os.path.join(args.build, "app", "brisk")
    rows = []
    try:
        firsts, cpus, marks, bareFirsts, bareCpus, bareMarks = [], [], [], [], [], []
        for i in range(max(5, args.runs // 2) + 1):
            _, _, _, _, err = run_once([exe, "--size", "320x568"], args.cpu,
                                       env=dict(env, BRISK_PROBE_FRAMES="1", BRISK_PROBE_MARKS="1"))
            _, _, _, _, bareErr = run_once([bare], args.cpu,
                                           env=dict(env, BRISK_PROBE_FRAMES="1", BRISK_PROBE_MARKS="1"))
            if i == 0:
                continue  # the first launch creates the profile; a player's later ones do not
            firsts += [float(l.split()[3]) for l in err.splitlines() if l.startswith("probe: first frame")]
            cpus += [float(l.split()[2]) for l in err.splitlines() if l.startswith("probe: cpu")]
            bareFirsts += [float(l.split()[3]) for l in bareErr.splitlines() if l.startswith("probe: first frame")]
            bareCpus += [float(l.split()[2]) for l in bareErr.splitlines() if l.startswith("probe: cpu")]
            marks.append(probe_marks(err))
            bareMarks.append(probe_marks(bareErr))
        rows.append(("desktop window: launch to first drawn frame (title), wall ms", *summary(firsts)))
        rows.append(("the same, CPU ms of the process (all threads)", *summary(cpus)))
        rows.append(("a bare SDL window with a GLES2 context, one quad drawn (bench/bare_window.c), wall ms",
                     *summary(bareFirsts)))
        rows.append(("the same, CPU ms of the process", *summary(bareCpus)))
        # Where the drawing thread's time goes, median over the runs, beside the bare window's
        # same steps (its set-up, the white texture and the game's title have no twin there).
        for name, begin, end in WINDOW_STEPS:
            game = step_medians(marks, begin, end)
            if game:
                STEPS.append((name, *game, step_medians(bareMarks, begin, end)))
        def status(err, field):
            values = [int(l.split()[2]) for l in err.splitlines() if l.startswith(f"probe: {field}")]
            return values[0] if values else 0

        peaks = []
        for args_ in (["--size", "320x568"], ["--size", "320x568", "--level", "1"]):
            _, _, _, _, err = run_once([exe] + args_, args.cpu, env=dict(env, BRISK_PROBE_FRAMES="120"))
            peaks.append((status(err, "VmHWM"), status(err, "RssAnon")))
        # Peak memory at level 1 beside the bare window's (which ends at its one frame), in turns.
        levelPeaks, barePeaks = [], []
        for _ in range(max(3, args.runs // 4)):
            _, _, _, _, err = run_once([exe, "--size", "320x568", "--level", "1"], args.cpu,
                                       env=dict(env, BRISK_PROBE_FRAMES="120"))
            levelPeaks.append(status(err, "VmHWM") / 1024)
            _, _, _, _, err = run_once([bare], args.cpu, env=dict(env, BRISK_PROBE_FRAMES="1"))
            barePeaks.append(status(err, "VmHWM") / 1024)
        SHARES.extend([
            ("first frame, process CPU ms (min)", min(cpus), min(bareCpus), 10),
            ("first frame with content on screen, wall ms (min)", min(firsts), min(bareFirsts), 10),
            ("the same, median", statistics.median(firsts), statistics.median(bareFirsts), 10),
            ("peak resident memory, level 1, MB (min)", min(levelPeaks), min(barePeaks), 15),
        ])
        rows.append(("desktop window, 120 frames of the title: peak resident, MB", peaks[0][0] / 1024, 0))
        rows.append(("desktop window, 120 frames of level 1: peak resident, MB", peaks[1][0] / 1024, 0))
        rows.append(("desktop window, level 1: anonymous memory at the end, MB", peaks[1][1] / 1024, 0))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(data, ignore_errors=True)
        shutil.rmtree(tmp, ignore_errors=True)
    return rows


if __name__ == "__main__":
    main()
