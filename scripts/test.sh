#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-test/ and runs them all under CTest (under Xvfb when there is no display).
# Then the audio, HTTP, socket, console, debugger-link, texture page decoding
# and library loading tests, whose worker threads share state with the main
# thread, again under ThreadSanitizer
# (build-tsan/, only those targets), where every benchmark program is built too
# (with build-test's build-time tools and the game's art build-test has drawn).
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Line tables only: the sanitizers' reports keep every function, file and line
# while each compile and link is about a quarter cheaper than with full -g.
line_tables=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
bash "$root/scripts/install-deps.sh"
# A folder configured with another compiler is made afresh: when the compiler
# changes, CMake drops its cache and with it every option given here.
cache="$root/build-test/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$cache"; then rm -rf "$root/build-test"; fi
# The sanitizer build with clang: it compiles the tests (at -O0) in half the
# time g++ takes, and its UndefinedBehaviorSanitizer also checks conversions
# of floating-point values to integers. The ThreadSanitizer build below stays
# with g++ (no faster there), so that both compilers build the code.
configure_and_build build-test -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DTESSARIN_TESTS=ON -DTESSARIN_BENCH=OFF -DTESSARIN_SANITIZE=ON \
  -DTESSARIN_LIBRARY_OPTIMIZATION=-Og "${line_tables[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
cd "$root/build-test"
with_display ctest --output-on-failure -j "$jobs" "$@"

cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARIN_TESTS=ON -DTESSARIN_BENCH=ON -DTESSARIN_TSAN=ON \
  "${line_tables[@]}" -DTESSARIN_HOST_TOOLS="$root/build-test/tools" >/dev/null
cmake --build "$root/build-tsan" -j "$jobs" --target test_sound test_sound_game test_http test_http_builtins test_platform test_sockets test_debug_link test_image benchmarks
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp:${TSAN_OPTIONS:-}"
cd "$root/build-tsan"
ctest --output-on-failure -j "$jobs" "$@" \
  -R '^(AudioBufferTest|AudioGroupTest|AudioLoadTest|RecordTest|EmitterTest|HostileAudioTest|SoundBuiltinTest|SoundDeviceTest|SoundFamily|StreamTest|FileStreamTest|TestGameSoundTest|VoiceTest|SyncGroupTest|OwnMciTest|LegacyAudioTest|HttpUrl|HttpBody|HttpClientTest|HttpBuiltinTest|ConsoleThreads|NetworkTest|SendTest|ReliableTest|Cases/Network[A-Za-z]+Test|DebugLinkTest|DebugLinkCodeTest|PageDecodeTest|LazyLibraryTest)([.:]|$)'
