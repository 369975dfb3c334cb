#include "journal/procedures.h"

#include "journal/operation_form.h"

namespace fb::journal {

void register_journal_procedures() {
    register_operation_form();
}

}  // namespace fb::journal
