/*
 * Registers the report windows' procedures by calling the three groups' registration functions in
 * turn.
 */
#include "reports/procedures.h"

#include "reports/balance_sheet.h"
#include "reports/positions_and_liquidity.h"
#include "reports/wip_form.h"

namespace fb::reports {

void register_report_procedures() {
    register_positions_and_liquidity();
    register_balance_sheet();
    register_statement_windows();
}

}  // namespace fb::reports
