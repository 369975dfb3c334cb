#!/usr/bin/env bash
# Longer soak of the engine's sharing between processes: runs the
# process-sharing and crash tests over and over (default 50 rounds).
# Usage: scripts/soak_sharing.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
dir="${1:-build}"
rounds="${2:-50}"
for ((i = 1; i <= rounds; i++)); do
  "$dir/tps/fb_tps_tests" --gtest_brief=1 \
    --gtest_filter='ProcessSharing.*:Commits/*:TransactionTest.*' >/dev/null || {
    echo "round $i failed"; exit 1; }
done
echo "ok: $rounds rounds"
