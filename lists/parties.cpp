/*
 * Registers the counterparties list and form and the participants list and form under their
 * procedure names. Each handler ignores its string argument and runs its window.
 */
#include "lists/parties.h"

#include "lists/prd_tab.h"
#include "lists/str_tab.h"
#include "lists/update_prd.h"
#include "lists/update_str.h"
#include "ui/procedure.h"

namespace fb::lists {

void register_parties_procedures() {
    ui::register_procedure(kPrdTabProcedure, [](const std::string&) { run_prd_tab(); });
    ui::register_procedure(kUpdatePrdProcedure, [](const std::string&) { run_update_prd(); });
    ui::register_procedure(kStrTabProcedure, [](const std::string&) { run_str_tab(); });
    ui::register_procedure(kUpdateStrProcedure, [](const std::string&) { run_update_str(); });
}

}  // namespace fb::lists
