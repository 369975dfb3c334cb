#!/usr/bin/env bash
# Plays calculator_calendar.script with the program in a fresh empty folder and
# checks what the calculator and the calendar showed and left for their caller.
# Usage: calculator_calendar.sh FAMILYBOOKS
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder"
out="$folder/out.txt"
"$program" --script "$here/calculator_calendar.script" > "$out" || { cat "$out" >&2; exit 1; }

fail() { echo "calculator and calendar: $*" >&2; cat "$out" >&2; exit 1; }
line() { sed -n "$1p" "$out"; }
has() { grep -qF -- "$2" <<< "$1" || fail "line $3 has no $2"; }

[ "$(wc -l < "$out")" -eq 5 ] || fail "not five lines"
has "$(line 1)" '"procedure":"Calculator","caption":"Калькулятор"' 1
has "$(line 1)" '"use":"?LOCALREGISTER","text":"20"' 1
[ "$(line 2)" = '{"response":0,"result":"20"}' ] || fail "line 2"
has "$(line 3)" '"procedure":"Calendar","caption":"Выбрать дату"' 3
has "$(line 3)" '"use":"?TITLE","text":"Февраль 2026"' 3
has "$(line 3)" '"use":"?DAY2","text":"2","visible":true,"enabled":true,"read_only":false,"focus":true' 3
[ "$(line 4)" = '{"response":1,"result":"2.2.2026"}' ] || fail "line 4"
[ "$(line 5)" = '{"response":1,"result":"15.3.2027"}' ] || fail "line 5"
echo "calculator and calendar: ok"
