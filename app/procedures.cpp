/*
 * Binds six window procedure names to the functions that run those windows. Each registered
 * callable ignores its string argument, so a window starts the same way whatever it is passed. The
 * render test calls this in SetUp before showing any window by name.
 */
#include "app/procedures.h"

#include "app/fnm_form.h"
#include "app/main_frame.h"
#include "app/main_menu.h"
#include "app/sec_tab.h"
#include "app/sign_in.h"
#include "app/update_sec.h"
#include "ui/procedure.h"

namespace fb::app {

void register_procedures() {
    ui::register_procedure(kMainFrameProcedure, [](const std::string&) { run_main_frame(); });
    ui::register_procedure(kMainMenuProcedure, [](const std::string&) { run_main_menu(); });
    ui::register_procedure(kSignInProcedure, [](const std::string&) { run_sign_in(); });
    ui::register_procedure(kFnmFormProcedure, [](const std::string&) { run_fnm_form(); });
    ui::register_procedure(kSecTabProcedure, [](const std::string&) { run_sec_tab(); });
    ui::register_procedure(kUpdateSecProcedure, [](const std::string&) { run_update_sec(); });
}

}  // namespace fb::app
