// The reference lists' windows by name: the accounts plan, the goods groups
// and goods, the counterparties and the participants, each list with its
// update form.
#pragma once

namespace fb::lists {

void register_list_procedures();

}  // namespace fb::lists
