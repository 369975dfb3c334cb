// The access-codes form "Updatesec" ("Управление доступом(пароли)"): one SEC
// record with its code, name, position and password (hidden as typed), called
// by sec_tab with a request. The caption follows the request; "&OK" saves
// (a code or a password another user has is refused by the unique keys with
// message 15 and the form stays open), "&Закрыть" cancels.
//
// Access follows the signed-in user of the calling thread
// (app/access_rule.h): only user 1 adds users and changes codes; any other
// user changes or deletes only their own record, and the form refuses any
// other request. The history key restores what this form last saved in the
// code, name and position of user 1's form; never a password.
#pragma once

namespace fb::app {

inline constexpr const char* kUpdateSecProcedure = "Updatesec";

void run_update_sec();

}  // namespace fb::app
