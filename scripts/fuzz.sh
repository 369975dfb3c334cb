#!/usr/bin/env bash
# Builds the engine's libFuzzer targets with clang (build-fuzz/) and runs each
# from a seed corpus the engine writes, SECONDS each (default 20), FB_JOBS of
# them side by side (default 2). Exits non-zero when a target finds a crash, a
# hang or runs out of memory; the reproducer is left in build-fuzz/findings/.
# Usage: fuzz.sh [SECONDS]   e.g. scripts/fuzz.sh 3600 for a long run.
# FB_FUZZ_SEED=N fixes libFuzzer's random seed, so a short run replays the
# same inputs every time (the test command's smoke does this; a long run
# without it explores new ground each time).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
dir="$src/build-fuzz"
jobs="${FB_JOBS:-2}"

if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFB_FUZZ=ON -DFB_ENGINE_ONLY=ON -DFB_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$dir" --target fuzz_rle fuzz_page_codec fuzz_definition fuzz_file fuzz_seeds \
  -- -j"$jobs"

seeds="$dir/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{rle,page_codec,definition,file} "$dir/findings"
"$dir/fuzz/fuzz_seeds" "$seeds"

# target  max_len
targets=(
  "rle 20000"
  "page_codec 15104"
  "definition 8192"
  "file 65536"
)
seed_opt=()
[ -n "${FB_FUZZ_SEED:-}" ] && seed_opt=(-seed="$FB_FUZZ_SEED")

# Runs one target; its log is build-fuzz/fuzz_NAME.log, a failure leaves
# build-fuzz/fuzz_NAME.failed.
fuzz_one() {
  local name="$1" max_len="$2"
  local corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  rm -f "$dir/fuzz_$name.failed"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/fuzz/fuzz_$name" "$corpus" "$seeds/$name" -max_total_time="$seconds" "${seed_opt[@]}" \
    -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
    -artifact_prefix="$dir/findings/${name}-" >"$dir/fuzz_$name.log" 2>&1; then
    touch "$dir/fuzz_$name.failed"
  fi
}

# The targets run side by side, as many at once as there are jobs.
names=()
for t in "${targets[@]}"; do
  read -r name max_len <<<"$t"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz_$name: ${seconds}s"
  fuzz_one "$name" "$max_len" &
  names+=("$name")
done
wait

status=0
for name in "${names[@]}"; do
  if [ -e "$dir/fuzz_$name.failed" ]; then
    echo "fuzz_$name FAILED: see $dir/fuzz_$name.log and $dir/findings/" >&2
    tail -n 40 "$dir/fuzz_$name.log" >&2
    status=1
  fi
done
exit $status
