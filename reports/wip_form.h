// The request window "wip_form" ("Различные отчеты(выписки по счетам)"): the
// date range (with calendar buttons), the account and the correspondent
// account (picked from the accounts plan, their names shown beside them),
// the five currency rates, and the three reports it starts: the statement
// "wip_tab" (called on this thread), the open currency positions "poz_tab"
// (started on a thread of its own) and the family liquidity indicators
// "Lik_form" (called on this thread).
//
// It clears the report parameters when it opens and sets the accounts lists
// to picking. The checks write their verdicts into the message lines and set
// REPORT_ERROR, which makes the report window close itself:
//   "Получить выписку": "Ошибка в датах !!!!!" (a date missing or the end
//     before the start), "Не задан счет !!!!!" (no account; it replaces the
//     date message), "Счета нет в плане счетов !!!!!" (an account number the
//     plan does not hold, so no statement with a balance of some other
//     account's type opens);
//   "Счета с открытой "валютной" позицией": "Не заданы курсы валют !!!!!"
//     when all five rates are 0 (one rate is enough). The check is made
//     before the positions window starts, so that window never sees the
//     verdict of an earlier request.
// The focus goes to the button whose check failed. While the statement reads
// the opening turnovers, N_W shows how many operations it has read.
#pragma once

namespace fb::reports {

inline constexpr const char* kWipFormProcedure = "wip_form";

void run_wip_form();

// Registers wip_form and wip_tab by name.
void register_statement_windows();

}  // namespace fb::reports
