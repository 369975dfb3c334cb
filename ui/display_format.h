// How a bound value is shown on a control and read back from what was typed,
// through the control's display picture ("s30", "n-_15.2b", "D6", ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/binding.h"

namespace fb::ui {

// The text a control shows for a value: trailing blanks removed, and the
// leading blanks of right-aligned numbers and dates (alignment is the
// renderer's business); text keeps its leading blanks.
std::string show_value(const Value& value, std::string_view picture);

// The value typed text stands for; nothing when the text does not fit the
// picture (letters in a number). `current` gives the variable's kind.
std::optional<Value> read_value(std::string_view text, std::string_view picture,
                                const Value& current);

// Why typed text does not read through a picture, as the person is told
// (Windows-1251): "Не более 50 знаков", "Введите число", ...
std::string refusal(std::string_view picture);

}  // namespace fb::ui
