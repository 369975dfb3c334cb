/*
 * Hands the locale settings' case table to the storage engine as its current one.
 */
#include "dictionary/apply_case_table.h"

#include "dictionary/locale_settings.h"
#include "tps/collation.h"

namespace fb::dict {

void apply_case_table() {
    tps::apply_current_case_table(locale_settings().case_table);
}

}  // namespace fb::dict
