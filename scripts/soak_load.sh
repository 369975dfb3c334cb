#!/usr/bin/env bash
# Crash soak of the engine with real writer processes: each round starts
# several `tpsutil load` writers on one shared JOP file (some commit every
# row, some load all their rows in one transaction), kills some of them with
# SIGKILL at a random moment, waits for the rest, then checks the file
# (`tpsutil check`) and its rows (`tpsutil dump`). Writer W numbers its rows
# 1, 2, 3... in JOP:R_LONG1 and marks them with K_STR = W (KOD = W * 100000 +
# row); every writer's rows must form an unbroken prefix 1..n, all or none of
# them for a transaction, all of them for a writer that was not killed.
#
# Usage: scripts/soak_load.sh [BUILD_DIR] [SECONDS] [WRITERS]
#   defaults: build, 300 seconds, 4 writers a round. CI runs a short round.
set -euo pipefail
build="${1:-build}"
seconds="${2:-300}"
writers="${3:-4}"
tpsutil="$build/tps/tpsutil/tpsutil"
[ -x "$tpsutil" ] || { echo "soak_load: no $tpsutil (build first)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/fb_soak_load.XXXXXX")"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Rows of writer $1: $2 rows, with Russian text and a date so that every key
# gets entries.
make_rows() {
  awk -v w="$1" -v n="$2" 'BEGIN {
    for (i = 1; i <= n; i++)
      printf "{\"JOP:KOD\":%d, \"JOP:K_STR\":%d, \"JOP:R_LONG1\":%d, \"JOP:DATE1\":\"20%02d-%02d-%02d\", \"JOP:SUMMA\":%d.%02d, \"JOP:K_GTV\":%d, \"JOP:NAME\":\"Оплата за квартиру, писатель %d, строка %d\"}\n",
        w * 100000 + i, w, i, i % 25, 1 + i % 12, 1 + i % 28, (w * 7919 + i * 104729) % 100000, i % 100, i % 50, w, i
  }'
}

# Checks the file: integrity, then every writer's rows against what it was
# given. Writers are listed in $work/writers as "id rows tx killed".
verify() {
  local file="$1"
  if ! "$tpsutil" check "$file" >"$work/check.out" 2>&1; then
    echo "soak_load: check failed on $file:" >&2
    cat "$work/check.out" >&2
    return 1
  fi
  "$tpsutil" dump "$file" >"$work/dump.out" 2>"$work/dump.err" || {
    echo "soak_load: dump failed:" >&2; cat "$work/dump.err" >&2; return 1; }
  awk '
    FNR == NR { rows[$1] = $2; tx[$1] = $3; killed[$1] = $4; next }
    {
      if (!match($0, /"JOP:K_STR":-?[0-9]+/)) { print "a row without K_STR: " $0; bad = 1; next }
      w = substr($0, RSTART + 12, RLENGTH - 12) + 0
      if (!match($0, /"JOP:R_LONG1":-?[0-9]+/)) { print "a row without R_LONG1: " $0; bad = 1; next }
      r = substr($0, RSTART + 14, RLENGTH - 14) + 0
      if (!(w in rows)) { print "a row of no writer: " $0; bad = 1; next }
      if ((w, r) in seen) { print "writer " w ": row " r " twice"; bad = 1 }
      seen[w, r] = 1
      count[w]++
      if (r > top[w]) top[w] = r
    }
    END {
      for (w in rows) {
        c = count[w] + 0
        if (c != top[w] + 0) { print "writer " w ": " c " rows but the last is " top[w] + 0; bad = 1 }
        if (tx[w] == 1 && c != 0 && c != rows[w]) { print "writer " w " (one transaction): " c " of " rows[w] " rows"; bad = 1 }
        if (killed[w] == 0 && c != rows[w]) { print "writer " w " (not killed): " c " of " rows[w] " rows"; bad = 1 }
      }
      exit bad
    }' "$work/writers" "$work/dump.out" >"$work/verify.out" || {
    echo "soak_load: rows broken in $file:" >&2; cat "$work/verify.out" >&2; return 1; }
}

end=$((SECONDS + seconds))
round=0
next_id=1
killed_total=0
file=""
while ((SECONDS < end)); do
  # A fresh file every ten rounds keeps the rounds short.
  if ((round % 10 == 0)); then
    file="$work/soak$((round / 10)).tps"
    : >"$work/writers"
  fi
  round=$((round + 1))
  pids=()
  ids=()
  for ((k = 0; k < writers; k++)); do
    id=$next_id
    next_id=$((next_id + 1))
    if ((RANDOM % 3 == 0)); then tx=1; n=$((200 + RANDOM % 800)); else tx=0; n=$((20 + RANDOM % 120)); fi
    make_rows "$id" "$n" >"$work/rows$id"
    args=(load "$file" JOP)
    ((tx)) && args+=(--tx)
    "$tpsutil" "${args[@]}" <"$work/rows$id" >"$work/log$id" 2>&1 &
    pids+=($!)
    ids+=("$id $n $tx")
  done
  # Kill some writers at a random moment: now, in the middle, or near the end.
  sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
  declare -A was_killed=()
  for ((k = 0; k < writers; k++)); do
    if ((RANDOM % 2 == 0)); then
      kill -9 "${pids[k]}" 2>/dev/null && was_killed[$k]=1 || true
    fi
  done
  for ((k = 0; k < writers; k++)); do
    status=0
    wait "${pids[k]}" 2>/dev/null || status=$?
    killed=0
    if [ -n "${was_killed[$k]:-}" ] && ((status == 137)); then
      killed=1
      killed_total=$((killed_total + 1))
    elif ((status != 0)); then
      read -r id _ <<<"${ids[k]}"
      echo "soak_load: round $round, writer $id failed (exit $status):" >&2
      cat "$work/log$id" >&2
      exit 1
    fi
    echo "${ids[k]} $killed" >>"$work/writers"
  done
  unset was_killed
  pids=()
  verify "$file" || { echo "soak_load: round $round failed" >&2; exit 1; }
done
echo "ok: $round rounds, $((next_id - 1)) writers, $killed_total killed"
