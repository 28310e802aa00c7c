#!/usr/bin/env python3
"""Calibrates the moves and star thresholds of the design file from lab runs.

    calibrate.py generous DESIGN OUT [MOVES]   a copy of DESIGN with every goal level given MOVES
                                               (default 60) moves, to measure the moves a goal takes
    calibrate.py moves DESIGN RUNS.csv         sets each goal level's moves so that about `aim`
                                               percent of the runs met the goal within them
    calibrate.py stars DESIGN RUNS.csv         sets the three star thresholds from the final scores

A fourth argument "only=N,M,..." limits moves and stars to those levels.

RUNS.csv is brisk-lab's --runs-csv output. Score and timed levels keep their moves: their aim is
met by the one-star threshold. The other levels' one star lies below nearly every score of a run
that met the goal, so the goal decides; two stars at the winners' median, three stars where about
one winner in five gets them (one in eight on hard levels).
"""
import csv
import math
import re
import sys

GOALS_WITH_TARGET = {"ice", "fruit", "collect"}


def read_levels(path):
    lines = open(path).read().split("\n")
    levels = {}
    for i, line in enumerate(lines):
        m = re.match(r"level (\d+) (\w+) ", line)
        if m:
            aim = re.search(r"\baim=(\d+)", line)
            levels[int(m.group(1))] = {"line": i, "goal": m.group(2), "aim": int(aim.group(1)) if aim else 70}
    return lines, levels


def read_runs(path):
    by = {}
    for r in csv.DictReader(open(path)):
        by.setdefault(int(r["level"]), []).append({k: int(v) for k, v in r.items()})
    return by


def quantile(values, q):
    v = sorted(values)
    if not v:
        return 0
    k = min(len(v) - 1, max(0, int(math.ceil(q * len(v))) - 1))
    return v[k]


def nice(n, down):
    step = 100 if n < 5000 else 500 if n < 50000 else 1000
    return max(step, (n // step) * step if down else -(-n // step) * step)


def set_key(line, key, value):
    if re.search(rf"\b{key}=\S+", line):
        return re.sub(rf"\b{key}=\S+", f"{key}={value}", line)
    return line.replace(" shape=", f" {key}={value} shape=", 1)


def main():
    mode, design = sys.argv[1], sys.argv[2]
    lines, levels = read_levels(design)
    if mode == "generous":
        moves = int(sys.argv[4]) if len(sys.argv) > 4 else 60
        for n, l in levels.items():
            if l["goal"] in GOALS_WITH_TARGET:
                lines[l["line"]] = set_key(lines[l["line"]], "moves", moves)
                lines[l["line"]] = set_key(lines[l["line"]], "stars", "100,200,300")
        open(sys.argv[3], "w").write("\n".join(lines))
        return
    runs = read_runs(sys.argv[3])
    only = None
    if len(sys.argv) > 4 and sys.argv[4].startswith("only="):
        only = {int(x) for x in sys.argv[4][5:].split(",") if x}
    for n, l in sorted(levels.items()):
        rs = runs.get(n)
        if not rs or (only is not None and n not in only):
            continue
        aim = l["aim"] / 100.0
        line = lines[l["line"]]
        if mode == "moves" and l["goal"] in GOALS_WITH_TARGET:
            need = sorted(r["moves_to_goal"] for r in rs if r["moves_to_goal"] >= 0)
            k = int(math.ceil(aim * len(rs))) - 1
            if k >= len(need):
                print(f"level {n}: only {len(need)} of {len(rs)} runs met the goal; moves stay at the maximum")
                moves = max(need) if need else 60
            else:
                moves = need[k]
            lines[l["line"]] = set_key(line, "moves", max(10, min(60, moves + 1)))
        elif mode == "stars":
            scores = [r["score"] for r in rs]
            if l["goal"] in GOALS_WITH_TARGET:
                met = [r["score"] for r in rs if r["moves_to_goal"] >= 0] or scores
                one = quantile(met, 0.03) * 0.8
            else:
                one = quantile(scores, 1.0 - aim)
            one = nice(int(one), True)
            winners = [s for s in scores if s >= one] or [one]
            two = nice(int(quantile(winners, 0.5)), False)
            three = nice(int(quantile(winners, 0.88 if "hard" in line.split() else 0.8)), False)
            two = max(two, one + 100)
            three = max(three, two + 100)
            lines[l["line"]] = set_key(line, "stars", f"{one},{two},{three}")
    open(design, "w").write("\n".join(lines))


main()
