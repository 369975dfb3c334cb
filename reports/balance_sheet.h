// The turnover-balance sheet's two windows and their registration.
//
// "bal_men" ("Балансы, отчеты"), the request, run modally from the main menu:
// the start and end dates (each with a calendar button), "Рассчитать баланс"
// with the count of operations read (NN_B) and the message line. The build
// checks the dates ("Ошибка в датах !!!!!" and REPORT_ERROR = 1 when one is
// missing or the end comes before the start), rebuilds BAL all the same
// (balance_rebuild.h), showing the count a few times a second and 0 at the
// end, and only then starts the sheet on a thread of its own.
//
// "bal_tab" ("Оборотно-сальдовая ведомость(баланс) "), the sheet: closes at
// once when REPORT_ERROR is 1; otherwise the dates in its header, the rows of
// BAL by type and number (locator on the type) in sixteen columns, the
// "АКТИВ:" and "ПАССИВ:" totals under their columns, and the name of the
// highlighted row's account in the box N_DEB.
#pragma once

namespace fb::reports {

inline constexpr const char* kBalMenProcedure = "bal_men";
inline constexpr const char* kBalTabProcedure = "bal_tab";

void run_bal_men();
void run_bal_tab();

// Registers bal_men and bal_tab by name.
void register_balance_sheet();

}  // namespace fb::reports
