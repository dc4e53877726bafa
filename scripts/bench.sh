#!/usr/bin/env bash
# Builds the benchmarks in release mode into build-bench/ and runs every one
# to the end, pinned to the cores in BENCH_CORES (default 0,1), with
# BENCH_REPETITIONS repetitions each (default and least 5; interleaved, so a
# burst of load on a shared machine hits both sides of a pair); then prints
# one table of medians with the ratio of each runner figure to its baseline
# (std containers, zlib, malloc, Lua 5.4 for the interpreter and for frames
# of many instances; the
# creation-order destroy for the shuffled one; the HTTP poll with no request
# for the poll with eight running), the sprites per frame beside LÖVE for each
# filter (median, spread and ratio), the physics world's step beside LÖVE's
# physics on the same scenes, the start to the first drawn frame beside
# LÖVE's hello world (wall and CPU time) and a one-sprite game's beside LÖVE
# drawing the same picture, an empty game's headless start
# beside Lua's, and the CPU time a frame of sprites and particles at fixed
# counts beside LÖVE's.
# Noise on a shared machine moves both sides of a ratio alike, so compare
# ratios within one run. Extra arguments go to every Google benchmark.
set -uo pipefail
source "$(dirname "$0")/common.sh"
cores="${BENCH_CORES:-0,1}"
repetitions="${BENCH_REPETITIONS:-5}"
[ "$repetitions" -ge 5 ] 2>/dev/null || repetitions=5
bash "$root/scripts/install-deps.sh"
configure_and_build build-bench -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BENCH=ON || exit 1
out="$root/build-bench/results"
mkdir -p "$out"
rm -f "$out"/*.json
status=0
for b in "$root"/build-bench/bin/bench_*; do
  name="$(basename "$b")"
  # Programs of their own (windowed, or beside LÖVE), below.
  case "$name" in bench_sprite_batch|bench_first_frame|bench_particle_frames|bench_physics_scenes|bench_start) continue ;; esac
  # The game's own output goes to the log; the figures go to the JSON file.
  taskset -c "$cores" "$b" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >"$out/$name.log" 2>&1 || {
    echo "$name failed (see $out/$name.log)"
    status=1
  }
done
python3 "$root/scripts/bench_table.py" "$out"/*.json

with_display python3 "$root/scripts/bench_sprites.py" "$repetitions" "$cores" \
  "$root/build-bench/bin/bench_sprite_batch" "$root/bench/love_sprites" || status=1

# The physics world on its two scenes beside LÖVE's physics, in turn, median of 3.
python3 "$root/scripts/bench_physics.py" 3 "$cores" "$root/build-bench/bin/bench_physics_scenes" \
  "$root/bench/love_physics" || status=1

# The game with its container built in, against LÖVE's hello world, in a
# save area of the series' own (the first start writes the settings file).
home="$(mktemp -d)"
with_display env XDG_DATA_HOME="$home" ALSOFT_DRIVERS=null taskset -c "$cores" \
  "$root/build-bench/bin/bench_first_frame" "$repetitions" \
  "love=love $root/bench/love_hello" "tessarin=$root/build-bench/bin/tessarin" || status=1
rm -rf "$home"
# Like for like: a one-room game drawing one sprite beside LÖVE drawing the same
# picture, both on black, each timed to the picture's own first pixel (its centre).
home="$(mktemp -d)"
with_display env XDG_DATA_HOME="$home" ALSOFT_DRIVERS=null taskset -c "$cores" \
  "$root/build-bench/bin/bench_first_frame" --pixel 400,300 "$repetitions" \
  "love=love $root/bench/love_sprite" "runner=$root/build-bench/bin/runner -game $root/build-bench/bench/sprite_game/data.win" ||
  status=1
rm -rf "$home"

# An empty bytecode game started headless beside Lua 5.4 running nothing, in turn.
taskset -c "$cores" "$root/build-bench/bin/bench_start" "$repetitions" || status=1

# CPU time a frame at fixed counts, sprites and particles, ours beside LÖVE, in turn.
with_display python3 "$root/scripts/bench_frames.py" "$repetitions" "$cores" \
  "$root/build-bench/bin/bench_sprite_batch" "$root/build-bench/bin/bench_particle_frames" "$root/bench" || status=1

# Particles updated and drawn at 60 fps, ours beside LOVE's particle system, in turn.
echo "Particles per frame at 60 fps, updated and drawn (1024x600, 8-16 px discs), runner then LOVE:"
for _ in $(seq "$repetitions"); do
  with_display taskset -c "$cores" "$root/build-bench/bin/bench_particle_frames" || status=1
  with_display taskset -c "$cores" love "$root/bench/love_particles" || status=1
done
exit $status
