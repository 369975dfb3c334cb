// The sign-in window "start" ("Ввод кода пользователя и пароля "), started by
// the frame's "Запуск системы" on a thread of its own.
//
// Asking: the user code and the password (hidden as typed); "Готово???"
// checks them (app/sign_in_check.h). Accepted: the user's name in the
// message line, "Готово???" hidden, "Запуск системы" shown, and both entries
// locked, so the main menu is started for exactly the user that was checked.
// "Запуск системы" starts the main menu on a new thread carrying that user's
// code, takes the database path from FNM again and closes the window. Closing
// the window in either state starts nothing.
//
// When SEC holds no user, the window first offers to create user 1 instead:
// a name and a password typed twice ("Создать"); an empty password or two
// different ones are refused in the message line. After user 1 is added the
// window asks for the code and password as usual.
//
// The code, the password and the message line are this window's own: two
// sign-in windows open at once do not share them.
#pragma once

namespace fb::app {

inline constexpr const char* kSignInProcedure = "start";

void run_sign_in();

}  // namespace fb::app
