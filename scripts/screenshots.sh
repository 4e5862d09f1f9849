#!/bin/sh
# Builds the viewer and writes PNGs of its main states to build/screenshots/
# (main window, splash, About box, and the states other parts add).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
sh scripts/build.sh
mkdir -p build/screenshots
xvfb-run -a -s "-screen 0 1280x800x24" \
  python3 tests/e2e/screenshots.py build/tallow-viewer-testhook build/screenshots
# The same window on small displays.
for size in 1024x700 800x600; do
  xvfb-run -a -s "-screen 0 ${size}x24" \
    python3 tests/e2e/small_screens.py build/tallow-viewer-testhook build/screenshots "$size"
done
