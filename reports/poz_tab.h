// The open currency positions window "Открытые валютные позиции" (poz_tab),
// on a thread of its own: every account of the plan in the order of
// SBY:key2 (the number as text; an account without a number is not in that
// key) with the locator on SBY:NOM, each row with its balances by type, the
// size of its position and the position's kind (reports/currency_position.h)
// at the rates in force when the row is read, so rates changed in the request
// window show at the next refresh. Only "&Закрыть" and "&Help" show; the
// list's other actions stay hidden and no form is called.
//
// The window closes itself when REPORT_ERROR is 1 (the request found no rate
// given), tested when it opens and at every refresh after. It changes no file.
#pragma once

namespace fb::reports {

void run_poz_tab();

}  // namespace fb::reports
