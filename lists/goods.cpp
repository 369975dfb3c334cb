/*
 * Registers the goods group list, the goods list and their two forms, each under its name
 * constant. Each handler ignores its string argument and runs its window only when called by name.
 */
#include "lists/goods.h"

#include "lists/gtv_tab.h"
#include "lists/tvr_tab.h"
#include "lists/update_gtv.h"
#include "lists/update_tvr.h"
#include "ui/procedure.h"

namespace fb::lists {

void register_goods_procedures() {
    ui::register_procedure(kGtvTabProcedure, [](const std::string&) { run_gtv_tab(); });
    ui::register_procedure(kUpdateGtvProcedure, [](const std::string&) { run_update_gtv(); });
    ui::register_procedure(kTvrTabProcedure, [](const std::string&) { run_tvr_tab(); });
    ui::register_procedure(kUpdateTvrProcedure, [](const std::string&) { run_update_tvr(); });
}

}  // namespace fb::lists
