// The main menu ("sis"): the panel of large buttons that a sign-in opens, one
// button per part of the bookkeeping. A button calls its window on the main
// menu's own thread and the menu waits until that window returns; a button
// whose window is not part of the program shows disabled. Button 11 closes
// the menu, which ends its thread.
//
// Opening: the procedure name is registered, FNM is opened, its first record
// gives the database path (P_BAZA and the nine file names), the locale is
// applied with the collation sequence and the keyboard aliases, the window
// opens. Pressing button 6, 7 or 8 sets LIST_MODE_SBY, LIST_MODE_GTV or
// LIST_MODE_TVR to 1 first; the focus on button 2 or 3 sets LIST_MODE_PRD or
// LIST_MODE_STR to 1.
#pragma once

#include <array>

namespace fb::app {

inline constexpr const char* kMainMenuProcedure = "sis";

struct MainMenuButton {
    const char* caption;  // UTF-8
    const char* icon;
    const char* procedure;  // nullptr: closes the menu
};

const std::array<MainMenuButton, 11>& main_menu_buttons();

// The main menu's procedure: open, run, close.
void run_main_menu();

}  // namespace fb::app
