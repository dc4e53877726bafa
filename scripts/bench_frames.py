#!/usr/bin/env python3
"""CPU time a frame at fixed counts (1,000, 5,000 and 20,000), ours beside
LÖVE drawing the same scene: sprites with each filter (point, then LÖVE's
default bilinear) and particles. The two programs run in turn (A B A B ...)
so that a burst of load hits both alike; prints each side's median CPU
milliseconds a frame, its lowest, and the ratio of the medians (ours / LÖVE;
below 1 ours costs less). CPU time, unlike the count that holds 60 fps, does
not depend on how the scheduler shares the cores with the display server.

usage: bench_frames.py <repetitions> <cores> <bench_sprite_batch> <bench_particle_frames> <bench folder>
(the bench folder holds love_sprites and love_particles)"""
import re
import statistics
import subprocess
import sys
from pathlib import Path

LINE = re.compile(r"(?:LOVE )?(sprites, point|sprites, linear|particles) at (\d+): ([\d.]+) ms CPU, ([\d.]+) ms wall")
FRAMES = "30"


def figures(command):
    """{(scene, count): cpu ms} from one run, or None."""
    try:
        out = subprocess.run(command, capture_output=True, text=True, timeout=900)
    except subprocess.TimeoutExpired:
        print(f"timed out: {' '.join(command)}", file=sys.stderr)
        return None
    found = {(m.group(1), int(m.group(2))): float(m.group(3)) for m in LINE.finditer(out.stdout + out.stderr)}
    if not found:
        print(f"no figures from {' '.join(command)}:\n{out.stdout}{out.stderr}", file=sys.stderr)
        return None
    return found


def main(repetitions, cores, sprites, particles, bench):
    pin = ["taskset", "-c", cores]
    love = Path(bench)
    pairs = [
        (pin + [sprites, FRAMES, "point", "fixed"], pin + ["love", str(love / "love_sprites"), FRAMES, "point", "fixed"]),
        (pin + [sprites, FRAMES, "linear", "fixed"], pin + ["love", str(love / "love_sprites"), FRAMES, "linear", "fixed"]),
        (pin + [particles, FRAMES, "fixed"], pin + ["love", str(love / "love_particles"), FRAMES, "fixed"]),
    ]
    ours, theirs = {}, {}
    status = 0
    for _ in range(repetitions):
        for a, b in pairs:
            for command, into in ((a, ours), (b, theirs)):
                found = figures(command)
                if found is None:
                    status = 1
                    continue
                for key, value in found.items():
                    into.setdefault(key, []).append(value)
    print(f"CPU time a frame at fixed counts (1024x600), cores {cores}, {repetitions} runs each, ms:")
    print(f"{'scene':18} {'count':>6} {'runner median':>14} {'lowest':>8} {'LOVE median':>12} {'lowest':>8} {'ratio':>6}")
    for key in sorted(ours, key=lambda k: (k[0], k[1])):
        if key not in theirs:
            continue
        mo, mt = statistics.median(ours[key]), statistics.median(theirs[key])
        print(f"{key[0]:18} {key[1]:>6} {mo:>14.3f} {min(ours[key]):>8.3f} {mt:>12.3f} {min(theirs[key]):>8.3f} "
              f"{mo / mt if mt else 0:>6.2f}")
    return status


if __name__ == "__main__":
    if len(sys.argv) != 6:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]))
