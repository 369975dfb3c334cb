// The access-codes list "sec_tab" ("Коды и пароли для доступа  к системе"),
// opened from the main menu's "Управление доступом" on the menu's thread.
//
// SEC in the order of SEC:KEY_1 (tab "Коды и пароли", locator on SEC:KOD),
// columns code, name and position; the password is never listed. Which rows
// show and whether "&Добавить" is offered follow the signed-in user of the
// calling thread (app/access_rule.h), decided again at every refresh.
// "&Изменить" and "&Удалить" call Updatesec on the chosen row; "&Select" and
// "&View" are never shown.
#pragma once

namespace fb::app {

inline constexpr const char* kSecTabProcedure = "sec_tab";

void run_sec_tab();

}  // namespace fb::app
