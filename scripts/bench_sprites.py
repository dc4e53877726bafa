#!/usr/bin/env python3
"""Sprites per frame at 60 fps, ours beside LÖVE drawing the same scene, for
each filter (point, then LÖVE's default bilinear): the two programs run in
turn (A B A B ...) so that a burst of load hits both alike; prints each side's
median and spread (lowest..highest) and the ratio of the medians (ours / LÖVE;
above 1 ours draws more).

usage: bench_sprites.py <repetitions> <cores> <runner executable> <love game folder>"""
import re
import statistics
import subprocess
import sys

FIGURE = re.compile(r"alpha-blended, (point|linear)\): (\d+)")


def figure(command):
    out = subprocess.run(command, capture_output=True, text=True, timeout=900)
    found = FIGURE.search(out.stdout + out.stderr)
    if not found:
        print(f"no figure from {' '.join(command)}:\n{out.stdout}{out.stderr}", file=sys.stderr)
        return None
    return int(found.group(2))


def main(repetitions, cores, runner, love_game):
    status = 0
    print(f"Sprites per frame at 60 fps (1024x600, 32x32, rotated, alpha-blended), cores {cores}, "
          f"{repetitions} runs each:")
    print(f"{'filter':8} {'runner median':>14} {'spread':>15} {'LOVE median':>12} {'spread':>15} {'ratio':>6}")
    for name in ("point", "linear"):
        ours, theirs = [], []
        for _ in range(repetitions):
            a = figure(["taskset", "-c", cores, runner, "60", name])
            b = figure(["taskset", "-c", cores, "love", love_game, "60", name])
            if a is None or b is None:
                status = 1
                continue
            ours.append(a)
            theirs.append(b)
        if not ours:
            continue
        mo, mt = statistics.median(ours), statistics.median(theirs)
        print(f"{name:8} {mo:>14.0f} {min(ours):>7}..{max(ours):<7} {mt:>12.0f} {min(theirs):>7}..{max(theirs):<7} "
              f"{mo / mt if mt else 0:>6.2f}")
    return status


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]))
