#!/usr/bin/env python3
"""Sets the difficulty curve, the moves and the star thresholds of the design file from lab runs.

    calibrate.py aims DESIGN                   the aim (win rate wanted) and the `hard` mark of every
                                               level from its position (the curve below)
    calibrate.py generous DESIGN OUT [MOVES]   a copy of DESIGN with every goal level given MOVES
                                               (default 75) moves, to measure the moves a goal takes
    calibrate.py moves DESIGN RUNS.csv         sets each goal level's moves so that a little more
                                               than `aim` percent of the runs met the goal in them
    calibrate.py stars DESIGN RUNS.csv         sets the three star thresholds from the final scores

A further argument "only=N,M,..." limits moves and stars to those levels.

RUNS.csv is brisk-lab's --runs-csv output; each level is calibrated on the runs of its own player
model (`player=` on the level line, the average player when absent). Score and timed levels keep
their moves: their aim is met by the one-star threshold. On the other levels the moves let the
goal be met a little more often than the aim, and one star sits above the score of the weakest
goal-meeting runs, so that the star is a target of its own and the aim is met by both together.
Two stars at the winners' median, three where about one winner in seven gets them (one in nine
on hard levels).
"""
import csv
import math
import re
import sys

GOALS_WITH_TARGET = {"ice", "fruit", "collect"}

# The curve: a baseline falling from 94 % to 54 % over the game, teeth of 4 to 8 levels whose
# last level is hard, the first level after a hard one a relief, and a harder level closing
# every chapter of 30. Levels 1-10 stay easy, no aim below 15 %.
TOOTH_GAPS = [6, 5, 7, 4, 8, 5, 6, 7, 4, 6, 8, 5, 7]


def hard_levels(count, intros):
    hard, n, k = set(), 12, 0
    while n <= count:
        h = n
        while h in intros or h - 1 in intros:  # a mechanic's first level and the next stay easy
            h += 1
        if h % 30 not in (27, 28, 29, 1, 2):  # leave room around the chapter's closer
            hard.add(h)
        n += TOOTH_GAPS[k % len(TOOTH_GAPS)]
        k += 1
    hard.update(range(30, count + 1, 30))
    return hard


def first_uses(lines, levels):
    """The first level of every goal and every element letter of the design."""
    seen, firsts = set(), set()
    for n, l in sorted(levels.items()):
        line = lines[l["line"]]
        marks = {l["goal"]} | set(re.findall(r"(?:block|candy)=\w+:(\w)", line))
        marks |= {w for w in ("bridge=portal", "candy=combo ", "candy=combo2", "ice=") if w in line + " "}
        if marks - seen:
            firsts.add(n)
        seen |= marks
    return firsts


def aims(count, intros=frozenset()):
    hard = hard_levels(count, intros)
    out = {}
    prev_hard = 0
    for n in range(1, count + 1):
        base = 94 - 40 * (n - 1) / max(1, count - 1)
        if n in hard:
            soft = n <= 30
            aim = base - (20 if soft else 28) - (6 if n % 30 == 0 else 0)
            prev_hard = n
        else:
            nxt = min(h for h in hard | {count + 1} if h > n)
            span = max(1, nxt - prev_hard - 1)
            pos = n - prev_hard - 1  # 0 for the relief level
            aim = base + 8 - 14 * pos / max(1, span - 1) if span > 1 else base
        if n <= 10:
            aim = max(aim, 95)
        out[n] = (int(round(max(15, min(97, aim)))), n in hard)
    return out


def read_levels(path):
    lines = open(path).read().split("\n")
    levels = {}
    for i, line in enumerate(lines):
        m = re.match(r"level (\d+) (\w+) ", line)
        if m:
            aim = re.search(r"\baim=(\d+)", line)
            player = re.search(r"\bplayer=(\w+)", line)
            levels[int(m.group(1))] = {
                "line": i,
                "goal": m.group(2),
                "aim": int(aim.group(1)) if aim else 70,
                "player": player.group(1) if player else "average",
            }
    return lines, levels


def read_runs(path):
    by = {}
    for r in csv.DictReader(open(path)):
        player = r.pop("player", "expert")
        by.setdefault((int(r["level"]), player), []).append({k: int(v) for k, v in r.items()})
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


def goal_share(aim):
    """The share of runs that should meet the goal for `aim` of them to win."""
    return min(0.98, aim * 1.12 + 0.03)


def main():
    mode, design = sys.argv[1], sys.argv[2]
    lines, levels = read_levels(design)
    if mode == "aims":
        for n, (aim, hard) in aims(max(levels), first_uses(lines, levels)).items():
            line = re.sub(r" hard\b", "", lines[levels[n]["line"]])
            if hard:
                line = re.sub(r" aim=", " hard aim=", line) if " aim=" in line else line + " hard"
            lines[levels[n]["line"]] = line
            if levels[n]["player"] == "average":
                lines[levels[n]["line"]] = set_key(lines[levels[n]["line"]], "aim", aim)
        open(design, "w").write("\n".join(lines))
        return
    if mode == "generous":
        moves = int(sys.argv[4]) if len(sys.argv) > 4 else 75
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
        rs = runs.get((n, l["player"]))
        if not rs or (only is not None and n not in only):
            continue
        aim = l["aim"] / 100.0
        line = lines[l["line"]]
        if mode == "moves" and l["goal"] in GOALS_WITH_TARGET:
            need = sorted(r["moves_to_goal"] for r in rs if r["moves_to_goal"] >= 0)
            k = int(math.ceil(goal_share(aim) * len(rs))) - 1
            if aim >= 0.95 and len(need) == len(rs):
                # The first levels: room for nearly every player, not only for these runs.
                k = len(need) - 1
                need[k] = int(need[k] * 1.2)
            if k >= len(need):
                print(f"level {n}: only {len(need)} of {len(rs)} runs met the goal; moves stay at the maximum")
                moves = 75 if aim >= 0.95 else 60
            else:
                moves = need[k]
            lines[l["line"]] = set_key(line, "moves", max(8, min(75 if aim >= 0.95 else 60, moves + 1)))
        elif mode == "stars":
            scores = [r["score"] for r in rs]
            if l["goal"] in GOALS_WITH_TARGET:
                met = [r["score"] for r in rs if r["moves_to_goal"] >= 0] or scores
                # Of the runs that met the goal, the weakest miss the star: the aim is met by both.
                floor = 0.02 if aim >= 0.9 else 0.08  # the easiest levels: nearly every goal wins
                short = min(0.5, max(floor, 1.0 - aim * len(rs) / max(1, len(met))))
                one = quantile(met, short)
            else:
                one = quantile(scores, 1.0 - aim)
            if aim >= 0.95:  # the first levels: below every score these runs made
                one = min(one, 0.85 * min(met if l["goal"] in GOALS_WITH_TARGET else scores))
            one = nice(int(one), True)
            winners = [s for s in scores if s >= one] or [one]
            two = nice(int(quantile(winners, 0.5)), False)
            three = nice(int(quantile(winners, 0.89 if "hard" in line.split() else 0.86)), False)
            two = max(two, one + 100)
            three = max(three, two + 100)
            lines[l["line"]] = set_key(line, "stars", f"{one},{two},{three}")
    open(design, "w").write("\n".join(lines))


main()
