#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; exits
# non-zero on any failure. The engine's tests run twice: in the normal build
# and in a separate AddressSanitizer/UndefinedBehaviorSanitizer build.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
"$src/scripts/deps.sh"
jobs="${FB_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen

"$src/scripts/build.sh" "$src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFB_WERROR=ON
ctest --test-dir "$src/build" --output-on-failure -j"$jobs"
# A short crash soak: tpsutil writers on one file, killed at random moments.
"$src/scripts/soak_load.sh" "$src/build" 20

"$src/scripts/build.sh" "$src/build-asan" -DCMAKE_BUILD_TYPE=Debug -DFB_SANITIZE=ON \
  -DFB_ENGINE_ONLY=ON -DFB_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$src/build-asan" --output-on-failure -j"$jobs" -L engine

# A short fuzzing smoke of the engine (clang build in build-fuzz/), with a
# fixed seed so that it replays the same inputs on every run.
FB_FUZZ_SEED=1 FB_JOBS="$jobs" "$src/scripts/fuzz.sh" 20
