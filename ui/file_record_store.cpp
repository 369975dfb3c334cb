/*
 * Turns the file manager's failing field number into that field's label.
 */
#include "ui/file_record_store.h"

namespace fb::ui {

std::optional<std::string> FileRecordStore::validate() {
    const int failing = file_.validate(true);
    if (failing == 0) return std::nullopt;
    const auto fields = dict::fields_of(file_.file());
    // A number outside the field list gives an empty label, which still counts as a failure.
    if (failing < 1 || failing > static_cast<int>(fields.size())) return std::string();
    return std::string(fields[failing - 1].label);
}

}  // namespace fb::ui
