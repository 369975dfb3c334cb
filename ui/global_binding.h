// Program-wide variables (dictionary/globals.h) as a control's bound value:
// a shared text of fixed width, and a number shared between threads. Each
// read and each write is whole, as the variables themselves keep them.
//
//   w.bind(id, ui::bind_global(dict::globals().K_SBYD), "s9");
//   w.bind(id, ui::bind_global(dict::globals().DATA1), "D6");
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>

#include "dictionary/globals.h"
#include "ui/binding.h"

namespace fb::ui {

template <std::size_t Width>
Binding bind_global(dict::SharedText<Width>& variable) {
    return Binding{[&variable] { return Value{variable.get()}; },
                   [&variable](const Value& v) { variable.set(text_of(v)); }};
}

// Text is converted; whole types round half away from zero.
template <class T>
requires std::is_arithmetic_v<T> Binding bind_global(std::atomic<T>& variable) {
    return Binding{[&variable] { return Value{static_cast<double>(variable.load())}; },
                   [&variable](const Value& v) {
                       double d = number_of(v);
                       if constexpr (std::is_integral_v<T>) {
                           d = d < 0 ? d - 0.5 : d + 0.5;
                           variable = static_cast<T>(static_cast<long long>(d));
                       } else {
                           variable = static_cast<T>(d);
                       }
                   }};
}

}  // namespace fb::ui
