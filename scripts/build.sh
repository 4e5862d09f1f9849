#!/bin/sh
# Configures and builds the release tree in build/ (viewer, command, tests, benchmarks).
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
