// The counterparty form "Updateprd" ("Контрагент(продавец,покупатель товаров
// и услуг)"), called by prd_tab with a request: the code (numbered when a
// record is added), the name, the additional information and the address,
// the last three as several lines. The caption follows the request; a view
// locks every field and "&OK" only closes; Ctrl+H restores a field from the
// record this form last saved.
#pragma once

namespace fb::lists {

inline constexpr const char* kUpdatePrdProcedure = "Updateprd";

void run_update_prd();

}  // namespace fb::lists
