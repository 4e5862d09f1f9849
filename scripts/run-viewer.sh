#!/bin/sh
# Sets up, builds and starts the viewer. Arguments are mailbox paths to open at once.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
sh scripts/build.sh
if [ -x build/tallow-viewer ]; then
  exec build/tallow-viewer "$@"
fi
exec build/cli/tallow-mbox --help
