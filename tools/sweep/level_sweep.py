#!/usr/bin/env python3
"""Plays every level of the catalogue to its end over many seeds through brisk-headless.

Each run is one level and one seed: a fresh player, the level opened, then one legal swap after
another (picked at random among the swaps that make a line or fire a special, with the run's
seed; even seeds keep their specials for the bonus) until the level is decided. After every move the board is checked once it is still: no
board cell may be empty. After the decision the score must not change, and a won level must have
stored the final score as its best. A run whose runner dies (a crash, a sanitizer report, a
failed line) counts as a crash.

Use the AddressSanitizer build to catch memory faults:

    cmake --preset asan && cmake --build --preset asan
    tools/sweep/level_sweep.py --exe build/asan/app/brisk-headless --seeds 20
    tools/sweep/level_sweep.py --levels 100-150,191 --seeds 10 --jobs 6 --logs /tmp/sweep

Prints one line per failing run, a table of the failing levels and the totals; exits 1 when any
run failed. With --logs, every failing run leaves its script there (level<N>-seed<S>.script, to
replay it with `brisk-headless --script FILE`) and, for a crash, the runner's error output.
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import threading
import xml.etree.ElementTree as ET
from concurrent.futures import ThreadPoolExecutor, as_completed

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

SPECIALS = (1, 2, 3, 4)  # area bomb, colour bomb, column and row striped pieces
COLOUR_BOMB = 2
STUCK_POWERS = (101, 102, 103)  # locked, covered, both
DIRS = {"right": (1, 0), "up": (0, 1)}
MAX_STEPS = 400  # moves and waits per run before it counts as undecided


def movable(c):
    return c is not None and c["type"] < 100 and c["power"] not in STUCK_POWERS


def basic(c):
    return c is not None and 1 <= c["type"] <= 6


def makes_line(board, ice, x, y):
    c = board[x][y]
    if not basic(c):
        return False
    k = c["type"]

    def same(i, j):
        return 0 <= i < 9 and 0 <= j < 9 and board[i][j] is not None and board[i][j]["type"] == k

    h = 1
    i = x - 1
    while same(i, y):
        h, i = h + 1, i - 1
    i = x + 1
    while same(i, y):
        h, i = h + 1, i + 1
    v = 1
    j = y - 1
    while same(x, j):
        v, j = v + 1, j - 1
    j = y + 1
    while same(x, j):
        v, j = v + 1, j + 1
    return h >= 3 or v >= 3


def legal_swaps(board, ice):
    """(x, y, direction, fires_special) for every swap the game would play as a move."""
    out = []
    for x in range(9):
        for y in range(9):
            for name, (dx, dy) in DIRS.items():
                nx, ny = x + dx, y + dy
                if nx > 8 or ny > 8 or not ice[x][y] or not ice[nx][ny]:
                    continue
                a, b = board[x][y], board[nx][ny]
                if not movable(a) or not movable(b):
                    continue
                if a["power"] in SPECIALS and b["power"] in SPECIALS:
                    out.append((x, y, name, True))
                    continue
                if (a["power"] == COLOUR_BOMB and basic(b)) or (b["power"] == COLOUR_BOMB and basic(a)):
                    out.append((x, y, name, True))
                    continue
                board[x][y], board[nx][ny] = b, a
                if makes_line(board, ice, x, y) or makes_line(board, ice, nx, ny):
                    out.append((x, y, name, False))
                board[x][y], board[nx][ny] = a, b
    return out


def holes(state):
    return [(x, y) for x in range(9) for y in range(9) if state["ice"][x][y] > 0 and state["board"][x][y] is None]


class Runner:
    def __init__(self, exe, env):
        # The game's log goes to a file: a pipe nobody reads until the end fills up on a long run
        # and leaves the runner blocked on its log while we wait for its dump.
        self.err = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen([exe, "--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.err, text=True, env=env, bufsize=1)
        self.script = []  # every line sent, so that a failing run can be replayed
        self.stopped = False

    def send(self, *lines):
        for line in lines:
            self.script.append(line)
            self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def dump(self):
        self.send("dump")
        line = self.proc.stdout.readline()
        if not line:
            raise EOFError
        return json.loads(line)

    def stop(self):
        """Ends a runner that hangs: SIGTERM first, so that it writes the log lines it holds."""
        self.stopped = True
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()

    def close(self):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        self.proc.stdout.read()
        code = self.proc.wait()
        self.err.seek(0)
        err = self.err.read()
        self.err.close()
        return code, err


def play(exe, level, seed, env, log_dir=None, specials=0, timeout=300):
    """Plays one run; a dict of what happened."""
    rng = random.Random(seed * 1000 + level)
    # Odd seeds fire specials as soon as they can; even seeds keep them, so that many levels end
    # with specials left for the bonus.
    hoard = seed % 2 == 0
    result = {"level": level, "seed": seed, "moves": 0, "crash": None, "holes": [], "mismatch": None,
              "decided": False, "won": False}
    runner = Runner(exe, env)
    # A runner caught in an endless loop is stopped and counted as a crash.
    timer = threading.Timer(timeout, runner.stop)
    timer.start()
    try:
        runner.send(f"seed {seed}", "set gl 999", f"level {level}")
        state = runner.dump()
        if specials:
            # Extra specials on plain pieces of the opening board, for a busier bonus.
            cells = [(x, y) for x in range(9) for y in range(9)
                     if basic(state["board"][x][y]) and state["board"][x][y]["power"] == 0]
            for x, y in rng.sample(cells, min(specials, len(cells))):
                runner.send(f"put {x} {y} {state['board'][x][y]['type']} {rng.choice(SPECIALS)}")
            state = runner.dump()
        steps = 0
        while not state["finishJudged"] and not state["isFinish"] and steps < MAX_STEPS:
            steps += 1
            swaps = legal_swaps(state["board"], state["ice"])
            if not swaps:
                runner.send("wait 1", "settle")  # the game shuffles a board without moves
            else:
                fires = [s for s in swaps if s[3]]
                plain = [s for s in swaps if not s[3]]
                if hoard and plain:
                    pick = plain  # keep the specials for the end-of-level bonus
                elif fires and rng.random() < 0.5:
                    pick = fires
                else:
                    pick = swaps
                x, y, d, _ = rng.choice(pick)
                runner.send(f"swap {x} {y} {d}", "settle")
                result["moves"] += 1
            state = runner.dump()
            if not state["poping"] and not state["isFinish"]:
                found = holes(state)
                if found:
                    result["holes"].append({"move": result["moves"], "cells": found})
        # The bonus blocks input too: wait for the decision itself (or for the dialog of a level
        # lost without one, to a countdown bomb or a board without moves).
        waited = 0
        while state["isFinish"] and not state["finishJudged"] and not state["dialogs"] and waited < 1200:
            runner.send("wait 0.05")
            waited += 1
            state = runner.dump()
        if state["finishJudged"] or state["dialogs"]:
            result["decided"] = True
            judged = state["score"]
            runner.send("wait 6")  # the banner and the dialog
            final = runner.dump()
            result["won"] = "GameWinLayer" in final["dialogs"]
            best = final.get("storedBestScore")
            if final["score"] != judged:
                result["mismatch"] = f"score {judged} at the decision, {final['score']} after"
            elif result["won"] and best is not None and best != final["score"]:
                result["mismatch"] = f"best score stored {best}, final score {final['score']}"
            elif not result["won"] and best not in (None, 0):
                result["mismatch"] = f"a lost level stored {best}"
            found = holes(final)
            if found:
                result["holes"].append({"move": "end", "cells": found})
    except (EOFError, BrokenPipeError, json.JSONDecodeError) as e:
        result["crash"] = f"runner stopped ({type(e).__name__})"
    code, err = runner.close()
    timed_out = runner.stopped and code != 0
    timer.cancel()
    if timed_out:
        err += f"\nbrisk-headless: killed after {timeout} s\n"
    # Cells the game had to fill in place because no fall, portal or slide could reach them.
    result["stranded"] = err.count("fillStrandedHoles x:")
    if code != 0 or "ERROR: AddressSanitizer" in err or "runtime error:" in err:
        lines = err.strip().splitlines()
        tail = [l for l in lines if "ERROR" in l or "runtime error" in l or "brisk-headless:" in l] or lines[-1:]
        result["crash"] = f"exit {code}: " + (tail[0] if tail else "")
        if timed_out:
            result["crash"] = f"hung: killed after {timeout} s"
        if log_dir:
            os.makedirs(log_dir, exist_ok=True)
            with open(os.path.join(log_dir, f"level{level}-seed{seed}.txt"), "w") as f:
                f.write(err)
    if log_dir and (result["crash"] or result["holes"] or result["mismatch"] or not result["decided"]):
        os.makedirs(log_dir, exist_ok=True)
        with open(os.path.join(log_dir, f"level{level}-seed{seed}.script"), "w") as f:
            f.write("\n".join(runner.script) + "\n")
    return result


def parse_levels(text):
    """'1-12,40,100-110' -> [1..12, 40, 100..110]."""
    out = []
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        if "-" in part:
            a, b = part.split("-", 1)
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def problems_of(r):
    out = []
    if r["crash"]:
        out.append("crash: " + r["crash"])
    if r["holes"]:
        out.append("holes: " + json.dumps(r["holes"][:3]))
    if r["mismatch"]:
        out.append("score: " + r["mismatch"])
    if not r["decided"] and not r["crash"]:
        out.append(f"undecided after {MAX_STEPS} steps")
    return out


def print_table(results):
    """One row per level that had a failing run: how many runs of each kind failed, and the seeds."""
    by_level = {}
    for r in results:
        by_level.setdefault(r["level"], []).append(r)
    rows = []
    for level in sorted(by_level):
        runs = by_level[level]
        bad = [r for r in runs if problems_of(r)]
        if not bad:
            continue
        count = lambda pred: sum(1 for r in runs if pred(r))
        rows.append((level, len(runs), count(lambda r: r["won"]), count(lambda r: r["crash"]),
                     count(lambda r: r["holes"]), count(lambda r: r["mismatch"]),
                     count(lambda r: not r["decided"] and not r["crash"]),
                     " ".join(str(r["seed"]) for r in bad)))
    if not rows:
        return
    print()
    print(f"{'level':>5} {'runs':>4} {'won':>4} {'crash':>5} {'holes':>5} {'score':>5} {'undec':>5}  failing seeds")
    for row in rows:
        print(f"{row[0]:>5} {row[1]:>4} {row[2]:>4} {row[3]:>5} {row[4]:>5} {row[5]:>5} {row[6]:>5}  {row[7]}")


def catalogue_levels(path):
    return list(range(1, len(list(ET.parse(path).getroot()))))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "asan", "app", "brisk-headless"))
    ap.add_argument("--catalogue", default=os.path.join(ROOT, "assets", "share", "candy", "share", "stage.xml"))
    ap.add_argument("--levels", help="level numbers and ranges, e.g. 1-12,40,100-110 (default: every level of the catalogue)")
    ap.add_argument("--seeds", type=int, default=20, help="seeds 1..N per level")
    ap.add_argument("--first-seed", type=int, default=1, help="the first seed (seeds FIRST..FIRST+N-1)")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 2))
    ap.add_argument("--json", help="write every run's result to this file")
    ap.add_argument("--specials", type=int, default=0,
                    help="put this many random specials on the opening board of every run (a stress pass)")
    ap.add_argument("--timeout", type=int, default=300, help="seconds of wall time before a run counts as hung")
    ap.add_argument("--progress", type=int, default=0, help="print a progress line to stderr every N runs")
    ap.add_argument("--logs", help="write the runner's error output of every crashed run into this folder")
    args = ap.parse_args()

    levels = parse_levels(args.levels) if args.levels else catalogue_levels(args.catalogue)
    env = dict(os.environ)
    # intercept_tls_get_addr=0 as in the asan test preset: Debian 12's runtimes misread some
    # dynamic TLS blocks of driver threads.
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:intercept_tls_get_addr=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    seeds = range(args.first_seed, args.first_seed + args.seeds)
    runs = [(level, seed) for level in levels for seed in seeds]
    # Each worker thread waits on its own runner process, so the runs go on --jobs cores at once.
    results = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(play, args.exe, level, seed, env, args.logs, args.specials, args.timeout) for level, seed in runs]
        for future in as_completed(futures):
            results.append(future.result())
            if args.progress and len(results) % args.progress == 0:
                print(f"{len(results)}/{len(runs)} runs", file=sys.stderr, flush=True)
    results.sort(key=lambda r: (r["level"], r["seed"]))

    failed = 0
    for r in results:
        problems = problems_of(r)
        if problems:
            failed += 1
            print(f"level {r['level']} seed {r['seed']}: " + "; ".join(problems))
    print_table(results)
    total = lambda key: sum(1 for r in results if r[key])
    print(f"levels {len(levels)} x seeds {args.seeds} = {len(results)} runs; moves {sum(r['moves'] for r in results)}; "
          f"won {total('won')}; crashes {total('crash')}; runs with holes {total('holes')}; "
          f"score mismatches {total('mismatch')}; undecided {sum(1 for r in results if not r['decided'] and not r['crash'])}; "
          f"cells filled in place {sum(r.get('stranded', 0) for r in results)} in {total('stranded')} runs")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
