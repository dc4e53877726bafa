#!/usr/bin/env bash
# Builds the benchmarks in release mode into build-bench/ and runs them, pinned to two cores.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/install-deps.sh"
configure_and_build build-bench -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BENCH=ON
for b in "$root"/build-bench/bin/bench_*; do
  taskset -c 0,1 "$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
done
