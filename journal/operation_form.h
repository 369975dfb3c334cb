// The operation form "Updatejop": one operation (the JOP record in the
// thread's buffer, read by the journal that calls it with a request) entered,
// corrected, viewed or confirmed for deletion, with its two accounts' names,
// types and balances, the names behind its codes, the six picking lists, the
// calculator and the calendar, the operation check and posting.
//
// Opening: the lists it calls are set to picking, the hand-overs cleared, an
// empty currency becomes "RUR" and a zero rate 1; in view mode the numbers,
// date, amount, rate, accounts and codes are read-only and every button but
// "&OK" (which only closes) and "&Закрыть" is disabled.
//
// Refresh (opening, focus regained, after a picker or the calendar): the
// posted state (a posted operation locks its accounts, amount, rate, date and
// currency and hides their buttons until the form closes), the rouble
// equivalent, the accounts' and codes' names, the picked codes taken, the
// check at the refresh site with its texts, focus and buttons.
//
// Posting and un-posting write the accounts and the operation at once: the
// operation is then stored as shown, so "&Закрыть" afterwards keeps it (and
// asks only about changes typed after the posting). A posting another copy
// of the program made first is reported and the form shows the operation as
// stored; a posting that fails leaves it shown as it was.
//
// Codes the operation keeps in 16 bits (goods group, goods, counterparty)
// above 32767 are refused in MESSAGE2, typed or picked, and the field keeps
// its value.
#pragma once

namespace fb::journal {

void run_operation_form();

// Registers "Updatejop".
void register_operation_form();

}  // namespace fb::journal
