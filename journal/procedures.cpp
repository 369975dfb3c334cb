/*
 * Registers both journal procedures, the list first and then the operation form.
 */
#include "journal/procedures.h"

#include "journal/jop_tab1.h"
#include "journal/operation_form.h"

namespace fb::journal {

void register_journal_procedures() {
    register_journal_list();
    register_operation_form();
}

}  // namespace fb::journal
