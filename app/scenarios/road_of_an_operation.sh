#!/usr/bin/env bash
# Plays road_of_an_operation.fbs with the program in a fresh empty folder and checks the
# journal's row after the operation was added, checked, posted and saved,
# the names behind its codes, the refusal to delete it, the filtered search,
# and the turnovers the posting moved. Usage: journal.sh FAMILYBOOKS
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder"
out="$folder/out.txt"
"$program" --script "$here/road_of_an_operation.fbs" > "$out" || { cat "$out" >&2; exit 1; }

fail() { echo "road of an operation: $*" >&2; cat "$out" >&2; exit 1; }
expect() { grep -qF -- "$1" "$out" || fail "no $1"; }
absent() { ! grep -qF -- "$1" "$out" || fail "unexpected $1"; }
count() { [ "$(grep -cF -- "$1" "$out")" = "$2" ] || fail "$1 not on $2 lines"; }

[ -f "!jop.tps" ] || fail "no !jop.tps in the working folder"
# the journal shows the operation, posted, before and after the filtered search
count '"rows":[["","1/12/2026","2","20","10","RUR","150.50","150.50","1.000000","Хлеб к обеду"]],"icons":["~CHECK1.ICO"]' 2
expect '"caption":"Журнал операций"'
# the names behind its codes
expect '"use":"?N_DEB","text":"Питание"'
expect '"use":"?N_KRE","text":"Наличные деньги"'
expect '"use":"?N_STR","text":"Иванова Мария"'
expect '"use":"?N_PRD","text":"Магазин у дома"'
expect '"use":"?N_GTV","text":"Продукты питания"'
expect '"use":"?N_TVR","text":"Хлеб ржаной"'
# a posted operation is not offered for deletion, and the request says why
count '"use":"?Delete","text":"&Удалить","visible":false,"enabled":false,"read_only":false,"focus":false,"tooltip":["Удалить","запись"]' 2
expect '"use":"?MESSAGE1","text":"Удалять нельзя-была проводка !!!"'
# the posting moved both accounts' turnovers
expect '"rows":[["А","000000010","Наличные деньги","RUR","849.50","849.50"],["А","000000020","Питание","RUR","150.50","150.50"]]'
# the statement of the cash account over December: the operation on its credit side
expect '"rows":[["","1/12/2026","2","20","10","RUR","1.000000","0.00","0.00","150.50","150.50"]]'
expect '"use":"?OB_KRERT","text":"150.50"'
expect '"use":"?ISX_RUB","text":"-150.50"'
# the sheet over December: the operation in both accounts' rows, the active totals
expect '"rows":[["А","10","","","","","","","150.50","150.50","150.50","-150.50","-150.50","-150.50"],["А","20","","","","150.50","150.50","150.50","","","","150.50","150.50","150.50"]]'
expect '"use":"?OB_DEBT","text":"150.50"'
absent '"refused"'
absent '"kind":"message"'
echo "road of an operation: ok"
