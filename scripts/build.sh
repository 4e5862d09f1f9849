#!/bin/sh
# Configures and builds the release tree in build/ (viewer, command, tests,
# benchmarks) and, for the end-to-end tests, the viewer with its driver
# (tallow-viewer-testhook; the tallow-viewer that is installed has no driver).
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOW_TEST_HOOK=ON >/dev/null
cmake --build build -j "$JOBS"
