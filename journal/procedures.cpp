#include "journal/procedures.h"

#include "journal/jop_tab1.h"

namespace fb::journal {

void register_journal_procedures() {
    register_journal_list();
}

}  // namespace fb::journal
