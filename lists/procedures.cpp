/*
 * Registers the accounts plan, goods and parties windows under their procedure names, group by
 * group.
 */
#include "lists/procedures.h"

#include "lists/accounts_plan.h"
#include "lists/goods.h"
#include "lists/parties.h"

namespace fb::lists {

void register_list_procedures() {
    register_accounts_plan_procedures();
    register_goods_procedures();
    register_parties_procedures();
}

}  // namespace fb::lists
