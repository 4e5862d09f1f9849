#!/bin/sh
# The core and the command under AddressSanitizer + UndefinedBehaviorSanitizer:
# every test of the window-free build, in build-asan/.
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
began=$(date +%s)
BUILD=build-asan

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLOW_GUI=OFF -DTALLOW_BENCH=OFF -DTALLOW_FUZZ=OFF -DTALLOW_SANITIZE=address >/dev/null
cmake --build "$BUILD" -j "$JOBS"

# Leaks count as failures; any undefined behaviour stops the test with a stack.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
start=$(date +%s)
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 900
echo "check-asan: tests took $(( $(date +%s) - start )) s, the whole stage $(( $(date +%s) - began )) s"
