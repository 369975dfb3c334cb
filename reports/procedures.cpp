#include "reports/procedures.h"

#include "reports/balance_sheet.h"

namespace fb::reports {

void register_report_procedures() {
    register_balance_sheet();
}

}  // namespace fb::reports
