#!/bin/sh
# Sets up, builds and runs every test: the release build with all tests
# (widget and end-to-end tests start their own Xvfb), the core and the command
# under ASan+UBSan and under ThreadSanitizer, and a short run of each fuzzer.
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

sh scripts/setup.sh

echo "== release build and all tests"
sh scripts/build.sh
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600

for stage in scripts/check-*.sh; do
  [ -f "$stage" ] || continue
  echo "== $stage"
  sh "$stage"
done
