#!/bin/sh
# The core and the command under ThreadSanitizer, in build-tsan/. Widget tests
# stay out: Debian's Qt is not built with ThreadSanitizer and it cannot see the
# hand-over inside Qt's queued calls, so the window-free build is used.
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
began=$(date +%s)
BUILD=build-tsan

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# ThreadSanitizer needs a fixed memory layout. Kernels with many bits of mmap
# randomisation place mappings where its runtime cannot cope ("unexpected
# memory mapping"); without address randomisation it always works. So the build
# (which lists each test program's tests by running it) and the tests run under
# `setarch -R` wherever that is allowed (containers may forbid it).
RUN=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
  RUN="setarch $(uname -m) -R"
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLOW_GUI=OFF -DTALLOW_BENCH=OFF -DTALLOW_FUZZ=OFF -DTALLOW_SANITIZE=thread >/dev/null
$RUN cmake --build "$BUILD" -j "$JOBS"

start=$(date +%s)
$RUN ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 900
echo "check-tsan: tests took $(( $(date +%s) - start )) s, the whole stage $(( $(date +%s) - began )) s"
