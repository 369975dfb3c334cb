#include "lists/procedures.h"

#include "lists/accounts_plan.h"

namespace fb::lists {

void register_list_procedures() {
    register_accounts_plan_procedures();
}

}  // namespace fb::lists
