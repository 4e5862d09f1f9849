#!/bin/sh
# Every C++ file of the tree is in the one style of .clang-format.
set -eu
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "check-format: ok"
