// The account form "Updatesby" ("Статья учета(счет плана счетов)", tab
// "Счета учета"), called by sby_tab and sby_tabk with a request on one SBY
// record: its internal number, type (radios "А"/"П" and the display
// "Тип счета:"), liquidity class with the notes for active and passive
// accounts, number (zero-filled, typed as a whole number of up to nine
// digits), name, currency (radios and the display "Валюта счета:"),
// characteristic with its notes and display, and the running turnovers in
// the account's currency and in roubles, which the person may type. The
// balances SV and SR beside them are recomputed by the account's type at
// every refresh, so after each value taken.
//
// "&OK" saves by the request: the file's checks refuse a type, class,
// currency or characteristic outside their lists (message 17), SBY:key2 a
// number another account has (message 15), and the form stays open with
// what was typed. In view mode every entry is read-only and "&OK" only
// closes. Ctrl+H restores any field from the record this form saved last.
#pragma once

namespace fb::lists {

void run_update_sby();

}  // namespace fb::lists
