#include "journal/procedures.h"

namespace fb::journal {

void register_journal_procedures() {
}

}  // namespace fb::journal
