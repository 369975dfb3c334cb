// The counterparties and participants windows by name: prd_tab with
// Updateprd, str_tab with Updatestr.
#pragma once

namespace fb::lists {

void register_parties_procedures();

}  // namespace fb::lists
