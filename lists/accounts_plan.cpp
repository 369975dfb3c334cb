/*
 * Registers the three accounts plan procedures by name. Both list names run the same function with
 * a different variant. Each handler ignores the string argument it receives.
 */
#include "lists/accounts_plan.h"

#include "lists/accounts_list.h"
#include "lists/update_sby.h"
#include "ui/procedure.h"

namespace fb::lists {

void register_accounts_plan_procedures() {
    ui::register_procedure(kSbyTabProcedure,
                           [](const std::string&) { run_accounts_list(AccountsList::Debit); });
    ui::register_procedure(kSbyTabkProcedure,
                           [](const std::string&) { run_accounts_list(AccountsList::Credit); });
    ui::register_procedure(kUpdateSbyProcedure, [](const std::string&) { run_update_sby(); });
}

}  // namespace fb::lists
