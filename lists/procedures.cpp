#include "lists/procedures.h"

namespace fb::lists {

void register_list_procedures() {
}

}  // namespace fb::lists
