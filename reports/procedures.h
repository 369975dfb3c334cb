// The reports' windows by name: the statement request and the statement, the
// open currency positions, the family liquidity indicators, the balance
// request and the turnover-balance sheet.
#pragma once

namespace fb::reports {

void register_report_procedures();

}  // namespace fb::reports
