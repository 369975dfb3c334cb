// A program-wide text variable (dictionary/globals.h) as a control's bound
// value; each read and each write is whole, as the variable keeps it. (A
// program-wide number is an std::atomic, bound by ui/binding.h.)
//
//   w.bind(id, ui::bind(dict::globals().K_SBYD), "s9");
//   w.bind(id, ui::bind(dict::globals().DATA1), "D6");
#pragma once

#include <cstddef>

#include "dictionary/globals.h"
#include "ui/binding.h"

namespace fb::ui {

template <std::size_t Width>
Binding bind(dict::SharedText<Width>& variable) {
    return Binding{[&variable] { return Value{variable.get()}; },
                   [&variable](const Value& v) { variable.set(text_of(v)); }};
}

}  // namespace fb::ui
