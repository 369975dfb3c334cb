// The statement "wip_tab" ("Выписка по счету"): the posted operations of the
// account K_SBYD dated from DATA1 to DATA2 (only those in correspondence with
// K_SBYK when it is given), read through the date key over that range only,
// each with its debit and credit turnovers in the account's currency and in
// roubles; above the list the range and the accounts, under it the totals
// of the rows and the opening and closing balances by the account's type
// TYP_D; a second tab "Дополнительная информацияV" with the description and
// the names behind the highlighted operation's accounts and codes.
//
// Run modally by the request window "wip_form" on its thread. It closes
// itself when REPORT_ERROR is 1 (the request failed its checks), before it
// shows. The totals and the opening turnovers are read in one reading when
// it opens, and again at a refresh only when JOP has changed since (the
// file's change count); while they are read, N_W counts the operations read
// and the request window shows it, redrawn a few times a second, and 0
// (blank) once done.
#pragma once

namespace fb::reports {

inline constexpr const char* kWipTabProcedure = "wip_tab";

void run_wip_tab();

}  // namespace fb::reports
