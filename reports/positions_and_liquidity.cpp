/*
 * Registers poz_tab and Lik_form under their procedure names; each handler ignores its string
 * argument and runs its window.
 */
#include "reports/positions_and_liquidity.h"

#include "reports/lik_form.h"
#include "reports/poz_tab.h"
#include "ui/procedure.h"

namespace fb::reports {

void register_positions_and_liquidity() {
    ui::register_procedure(kPozTabProcedure, [](const std::string&) { run_poz_tab(); });
    ui::register_procedure(kLikFormProcedure, [](const std::string&) { run_lik_form(); });
}

}  // namespace fb::reports
