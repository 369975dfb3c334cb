// The database location window "Fnm_form" ("Установки параметров запуска"):
// one entry with the database path kept in FNM.
//
// Every refresh (when the window opens and whenever it gets the focus back)
// shows the stored path again, replacing text typed but not saved. The entry
// holds at most the 60 characters FNM keeps. "&OK" saves: the first FNM
// record gets the path (the record is added when the file holds none) and the
// window closes; a save that fails is reported with the message table's
// message 4 (the add failed) or 28 (the record could not be written) and the
// window stays open with the typed path. "Закрыть " closes without saving;
// "&Help" opens a short help text.
//
// The path is not checked; it takes effect when the database path is next
// taken from FNM (the sign-in, the main menu, "Запуск системы").
#pragma once

#include <string>

namespace fb::app {

inline constexpr const char* kFnmFormProcedure = "Fnm_form";
inline constexpr const char* kFnmHelpProcedure = "Fnm_help";

// The help text (Windows-1251).
std::string fnm_help_text();

void run_fnm_form();

}  // namespace fb::app
