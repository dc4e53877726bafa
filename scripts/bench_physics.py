#!/usr/bin/env python3
"""The physics world per game step beside LÖVE 11.4's physics on the same
scenes (1,000 boxes falling into a container; 50 chains of 10 boxes on
revolute joints): the two programs run in turn (A B A B ...) so that a burst
of load hits both alike; prints each side's median milliseconds per step with
its spread (lowest..highest) and the ratio of the medians (ours / LÖVE; at or
below 1 ours is as fast or faster).

usage: bench_physics.py <runs> <cores> <bench_physics_scenes> <love game folder>"""
import re
import statistics
import subprocess
import sys

LINE = re.compile(r"^(runner|love) (boxes|chains): ([0-9.]+) ms a step$", re.M)
SCENES = ("boxes", "chains")


def times(command):
    """{scene: ms} from one run, or None when a figure is missing."""
    out = subprocess.run(command, capture_output=True, text=True, timeout=900)
    found = {m.group(2): float(m.group(3)) for m in LINE.finditer(out.stdout)}
    if any(scene not in found for scene in SCENES):
        print(f"no figures from {' '.join(command)}:\n{out.stdout}{out.stderr}", file=sys.stderr)
        return None
    return found


def main(runs, cores, runner, love_game):
    ours = {scene: [] for scene in SCENES}
    theirs = {scene: [] for scene in SCENES}
    status = 0
    for _ in range(runs):
        a = times(["taskset", "-c", cores, runner])
        b = times(["taskset", "-c", cores, "love", love_game])
        if a is None or b is None:
            status = 1
            continue
        for scene in SCENES:
            ours[scene].append(a[scene])
            theirs[scene].append(b[scene])
    print(f"Physics world per step (1/60 s, 10 and 10 iterations), cores {cores}, {runs} runs each:")
    print(f"{'scene':8} {'runner ms':>10} {'spread':>15} {'LOVE ms':>9} {'spread':>15} {'ratio':>6}")
    for scene in SCENES:
        if not ours[scene]:
            continue
        mo, mt = statistics.median(ours[scene]), statistics.median(theirs[scene])
        print(f"{scene:8} {mo:>10.3f} {min(ours[scene]):>7.3f}..{max(ours[scene]):<7.3f} {mt:>9.3f} "
              f"{min(theirs[scene]):>7.3f}..{max(theirs[scene]):<7.3f} {mo / mt if mt else 0:>6.2f}")
    return status


if __name__ == "__main__":
    try:
        runs, cores, runner, love_game = sys.argv[1:]
    except ValueError:
        sys.exit(__doc__)
    sys.exit(main(int(runs), cores, runner, love_game))
