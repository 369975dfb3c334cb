#include "lists/procedures.h"

#include "lists/parties.h"

namespace fb::lists {

void register_list_procedures() {
    register_parties_procedures();
}

}  // namespace fb::lists
