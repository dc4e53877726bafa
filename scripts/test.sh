#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-test/ and runs them all under CTest (under Xvfb when there is no display).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/install-deps.sh"
configure_and_build build-test -DCMAKE_BUILD_TYPE=Debug -DTESSARIN_TESTS=ON -DTESSARIN_BENCH=ON -DTESSARIN_SANITIZE=ON

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
cd "$root/build-test"
with_display ctest --output-on-failure -j "$jobs" "$@"
