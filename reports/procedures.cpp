#include "reports/procedures.h"

#include "reports/balance_sheet.h"
#include "reports/positions_and_liquidity.h"

namespace fb::reports {

void register_report_procedures() {
    register_positions_and_liquidity();
    register_balance_sheet();
}

}  // namespace fb::reports
