#!/usr/bin/env bash
# Builds the benchmarks in release mode into build-bench/ and runs every one
# to the end, pinned to two cores, three repetitions each (interleaved, so a
# burst of load on a shared machine hits both sides of a pair); then prints one
# table of medians with the ratio of each runner figure to its baseline
# (std containers, zlib, malloc; the creation-order destroy for the shuffled
# one). Noise on a shared machine moves both sides of a ratio alike, so
# compare ratios within one run. Extra arguments go to every benchmark.
set -uo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/install-deps.sh"
configure_and_build build-bench -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BENCH=ON || exit 1
out="$root/build-bench/results"
mkdir -p "$out"
rm -f "$out"/*.json
status=0
for b in "$root"/build-bench/bin/bench_*; do
  name="$(basename "$b")"
  # windowed programs of their own, below
  [ "$name" = bench_sprite_batch ] && continue
  [ "$name" = bench_particle_frames ] && continue
  # The game's own output goes to the log; the figures go to the JSON file.
  taskset -c 0,1 "$b" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >"$out/$name.log" 2>&1 || {
    echo "$name failed (see $out/$name.log)"
    status=1
  }
done
python3 "$root/scripts/bench_table.py" "$out"/*.json

# Sprites at 60 fps, ours beside LOVE drawing the same scene, in turn (A B A B A B).
echo "Sprites per frame at 60 fps (1024x600, 32x32, rotated, alpha-blended), runner then LOVE:"
for _ in 1 2 3; do
  with_display taskset -c 0,1 "$root/build-bench/bin/bench_sprite_batch" || status=1
  with_display taskset -c 0,1 love "$root/bench/love_sprites" || status=1
done

# Particles updated and drawn at 60 fps, ours beside LOVE's particle system, in turn.
echo "Particles per frame at 60 fps, updated and drawn (1024x600, 8-16 px discs), runner then LOVE:"
for _ in 1 2 3; do
  with_display taskset -c 0,1 "$root/build-bench/bin/bench_particle_frames" || status=1
  with_display taskset -c 0,1 love "$root/bench/love_particles" || status=1
done
exit $status
