#!/usr/bin/env bash
# Plays first_run.fbs with the program in a fresh empty folder and checks what
# it left there and what its windows showed. Usage: first_run.sh FAMILYBOOKS
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder"
out="$folder/out.txt"
"$program" --script "$here/first_run.fbs" > "$out"

fail() { echo "first run: $*" >&2; cat "$out" >&2; exit 1; }
expect() { grep -qF -- "$1" "$out" || fail "no $1"; }
absent() { ! grep -qF -- "$1" "$out" || fail "unexpected $1"; }

[ -f FNM.DAT ] && [ ! -s FNM.DAT ] || fail "FNM.DAT is not there, empty"
[ -f '!sec.tps' ] || fail "no !sec.tps in the working folder"
expect '"text":"Первый пользователь (код 1)"'
expect '"text":"Пароли не совпадают"'
expect '"text":"Администратор"'
expect '"title":"Ошибка дублирования в ключе","text":"Добавление этой записи создает дублирование для ключа: sec:KEY_2"'
# user 1's list after the add: both users; user 5's list: only user 5
expect '"rows":[["1","Администратор",""],["5","Петров",""]]'
expect '"rows":[["5","Петров",""]]'
# no window ever shows a password
for secret in secret1 secret2 petrov; do absent "$secret"; done
echo "first run: ok"
