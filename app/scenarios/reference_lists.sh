#!/usr/bin/env bash
# Plays reference_lists.fbs with the program in a fresh empty folder and checks
# what each list showed after its record was added and searched for, and the
# files left behind. Usage: reference_lists.sh FAMILYBOOKS
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder"
cp "$here/../art/koshka.png" photo.png
out="$folder/out.txt"
"$program" --script "$here/reference_lists.fbs" > "$out" || { cat "$out" >&2; exit 1; }

fail() { echo "reference lists: $*" >&2; cat "$out" >&2; exit 1; }
expect() { grep -qF -- "$1" "$out" || fail "no $1"; }
absent() { ! grep -qF -- "$1" "$out" || fail "unexpected $1"; }

for f in sby gtv tvr prd str fbd; do
  [ -f "!$f.tps" ] || fail "no !$f.tps in the working folder"
done
# each list after the search shows the record added, with what it computes
expect '"rows":[["А","000000010","Наличные деньги","RUR","70.00",""]]'
expect '"rows":[["1","Продукты питания"]]'
expect '"rows":[["1","55.50","Продукты питания","Хлеб ржаной"]]'
expect '"rows":[["1","Магазин у дома"]]'
expect '"rows":[["1","Иванова Мария","Глава семьи"]]'
expect '"rows":[["13/12/2026","Письмо в банк"]]'
# the photo is on the form with the file's bytes
expect "\"image\":{\"bytes\":$(stat -c %s photo.png),"
# nothing was refused and no message box came up
absent '"refused"'
absent '"kind":"message"'
echo "reference lists: ok"
