// The operations journal's windows by name: the journal and the operation
// form.
#pragma once

namespace fb::journal {

void register_journal_procedures();

}  // namespace fb::journal
