// A field of a record buffer as a control's bound value, by the field's
// definition: text fields as their fixed-width Windows-1251 text, numbers as
// numbers and DATE fields as day numbers (0 no date), so a form shows and
// takes the record itself through the controls' pictures.
#pragma once

#include <span>

#include "dictionary/file_layouts.h"
#include "ui/binding.h"

namespace fb::ui {

// `record` must outlive the binding (the thread's record buffer of the file).
Binding bind_record_field(std::span<char> record, const dict::FieldDef& field);

}  // namespace fb::ui
