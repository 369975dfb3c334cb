// The operations journal "jop_tab1" ("Журнал операций"): every operation of
// JOP in one of five orders (a tab each: by number, date, rouble amount,
// goods group and participant, with the locator on the key's field), a
// check mark or a minus per row for posted and unposted, the filters "Только
// приход", "Только расход", "Только Валюта" and "Проведены", a search by a
// fragment of one of four names (participant, counterparty, goods group,
// goods item; the option "Варианты поиска"), and under the list the names
// behind the codes of the highlighted operation.
//
// The operation form is "Updatejop". The delete button follows the highlighted
// operation: offered for one not posted, hidden for a posted one; a posted
// operation is never deleted ("Удалить нельзя - были проводки"), and
// "Запрос на удаление" says why ("Удалять нельзя-была проводка !!!"). The
// names behind the codes are looked up once per code and again after a
// form returns. The status bar shows the weekday and date (zone 3) and the
// time (zone 4), set again at every tick of the window's timer.
#pragma once

namespace fb::journal {

inline constexpr const char* kJopTab1Procedure = "jop_tab1";

void run_jop_tab1();

// Registers jop_tab1 by name.
void register_journal_list();

}  // namespace fb::journal
