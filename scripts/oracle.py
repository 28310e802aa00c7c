#!/usr/bin/env python3
"""What the game does, recorded so that a change meant to alter nothing can show it did not.

    scripts/oracle.py record DIR [--build build/release] [--jobs 6]
    scripts/oracle.py compare A B

record writes into DIR the level lab's per-run results over every level and ten seeds
(runs.csv) and screenshots of the title, the level map and levels 1, 7, 99, 131 and 191 during a
swap, during its cascade and during a second swap. compare says which files of two recordings
differ, byte for byte, and fails when any does.
"""
import argparse
import filecmp
import json
import os
import subprocess
import sys
import tempfile

LEVELS = [1, 7, 99, 131, 191]
SEED = 7


def headless(build, script, log):
    exe = os.path.join(build, "app", "brisk-headless")
    run = subprocess.run([exe, "--script", "-"], input=script, capture_output=True, text=True)
    log.write(run.stderr)
    if run.returncode != 0:
        sys.exit(f"oracle: brisk-headless failed ({run.returncode}):\n{run.stderr[-2000:]}")
    return run.stdout


def first_swap(board):
    """The first swap (column by column) of two plain pieces that makes a line of three."""
    def kind(x, y):
        if not (0 <= x < 9 and 0 <= y < 9):
            return None
        cell = board[x][y]
        if cell is None or not 1 <= cell["type"] <= 6 or cell["power"] != 0:
            return None
        return cell["type"]

    def line_at(grid, x, y):
        t = grid(x, y)
        if t is None:
            return False
        for dx, dy in ((1, 0), (0, 1)):
            run = 1
            for s in (1, -1):
                i = 1
                while grid(x + s * dx * i, y + s * dy * i) == t:
                    run += 1
                    i += 1
            if run >= 3:
                return True
        return False

    for x in range(9):
        for y in range(9):
            for name, (dx, dy) in (("right", (1, 0)), ("up", (0, 1))):
                a, b = (x, y), (x + dx, y + dy)
                if kind(*a) is None or kind(*b) is None or kind(*a) == kind(*b):
                    continue

                def swapped(i, j):
                    if (i, j) == a:
                        return kind(*b)
                    if (i, j) == b:
                        return kind(*a)
                    return kind(i, j)

                if line_at(swapped, *a) or line_at(swapped, *b):
                    return f"{x} {y} {name}"
    sys.exit("oracle: no swap found")


def record(args):
    os.makedirs(args.dir, exist_ok=True)
    lab = os.path.join(args.build, "tools", "lab", "brisk-lab")
    with tempfile.TemporaryDirectory() as work, open(os.path.join(work, "log"), "w") as log:
        subprocess.run([lab, "--levels", "1-270", "--runs", "10", "--seed", "1", "--jobs", str(args.jobs),
                        "--out", os.path.join(work, "lab"), "--runs-csv", os.path.join(args.dir, "runs.csv")],
                       check=True, stdout=subprocess.DEVNULL, stderr=log)
        shots = args.dir
        headless(args.build, f"seed {SEED}\nwait 1\nshot {shots}/title.png\npress lbStart\nwait 1\n"
                             f"shot {shots}/map.png\n", log)
        for level in LEVELS:
            start = f"seed {SEED}\nlevel {level}\n"
            swap = first_swap(json.loads(headless(args.build, start + "dump\n", log))["board"])
            after = json.loads(headless(args.build, start + f"swap {swap}\nsettle\ndump\n", log))["board"]
            second = first_swap(after)
            headless(args.build, start + f"swap {swap}\nwait 0.1\nshot {shots}/level{level}-swap.png\n"
                                 f"wait 0.3\nshot {shots}/level{level}-cascade.png\nsettle\n"
                                 f"swap {second}\nwait 0.2\nshot {shots}/level{level}-second.png\n", log)
    print(f"oracle: recorded {len(os.listdir(args.dir))} files in {args.dir}")


def compare(args):
    names = sorted(set(os.listdir(args.a)) | set(os.listdir(args.b)))
    differ = [n for n in names
              if not (os.path.exists(os.path.join(args.a, n)) and os.path.exists(os.path.join(args.b, n))
                      and filecmp.cmp(os.path.join(args.a, n), os.path.join(args.b, n), shallow=False))]
    for n in differ:
        print(f"differs: {n}")
    print(f"oracle: {'DIFFERENT' if differ else 'identical'} ({len(names)} files)")
    return 1 if differ else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    rec = sub.add_parser("record")
    rec.add_argument("dir")
    rec.add_argument("--build", default="build/release")
    rec.add_argument("--jobs", type=int, default=6)
    cmp_ = sub.add_parser("compare")
    cmp_.add_argument("a")
    cmp_.add_argument("b")
    args = parser.parse_args()
    if args.command == "record":
        record(args)
        return 0
    return compare(args)


if __name__ == "__main__":
    sys.exit(main())
