#!/bin/sh
# Builds the libFuzzer targets with clang (ASan + UBSan, every core library
# instrumented for coverage) in build-fuzz/ and runs each one for a short,
# bounded time on a copy of its seed corpus in fuzz/corpus/<name>/.
# FUZZ_SECONDS sets the time per target. A crash leaves its input in
# build-fuzz/fuzz-artifacts/ and fails the stage.
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-8}
BUILD=build-fuzz
began=$(date +%s)

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DTALLOW_GUI=OFF -DTALLOW_BENCH=OFF -DTALLOW_FUZZ=ON -DTALLOW_SANITIZE=address >/dev/null

targets=""
for source in fuzz/*_fuzz.cpp; do
  [ -f "$source" ] || continue
  targets="$targets $(basename "$source" .cpp)"
done
[ -n "$targets" ] || { echo "check-fuzz: no fuzz targets"; exit 0; }
# shellcheck disable=SC2086
cmake --build "$BUILD" -j "$JOBS" --target $targets

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$BUILD/fuzz-artifacts"
status=0
for target in $targets; do
  name=${target%_fuzz}
  work="$BUILD/fuzz-corpus/$name"
  rm -rf "$work"
  mkdir -p "$work"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -R "fuzz/corpus/$name/." "$work/"
  fi
  echo "check-fuzz: $target for ${FUZZ_SECONDS} s"
  # The per-target scratch folder keeps the targets' temporary files apart.
  scratch="$BUILD/fuzz-tmp/$name"
  mkdir -p "$scratch"
  if ! TMPDIR="$(pwd)/$scratch" "$BUILD/fuzz/$target" -max_total_time="$FUZZ_SECONDS" \
       -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$BUILD/fuzz-artifacts/$target-" "$work" 2>"$BUILD/fuzz-artifacts/$target.log"; then
    echo "check-fuzz: $target FAILED; its log:"
    tail -n 60 "$BUILD/fuzz-artifacts/$target.log"
    status=1
  else
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)" \
      "$BUILD/fuzz-artifacts/$target.log" | sed "s/^/check-fuzz: $target: /" || true
  fi
done
echo "check-fuzz: the whole stage took $(( $(date +%s) - began )) s"
exit $status
