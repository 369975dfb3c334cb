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
#include <cstdint>

namespace fb::app {

inline constexpr const char* kMainMenuProcedure = "sis";

struct MainMenuButton {
    const char* caption;  // UTF-8
    const char* icon;
    const char* procedure;  // nullptr: closes the menu
};

const std::array<MainMenuButton, 11>& main_menu_buttons();

// The main menu's procedure: open, run, close. `signed_in` is the code of the
// user a sign-in accepted; it is the signed-in code of the menu's thread and
// so of every window the menu opens (app/signed_in_user.h). The menu started
// by name alone has no signed-in user.
void run_main_menu(std::uint8_t signed_in = 0);

}  // namespace fb::app
