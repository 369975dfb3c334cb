// A control's binding: how the window reads and writes the variable or record
// field a control shows. The window model only calls the two functions on the
// procedure's own thread; renderers never see a binding.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>

namespace fb::ui {

// A bound value: text (Windows-1251) or a number. Whole numbers, day numbers
// and flags travel as numbers; the display picture decides how they look.
using Value = std::variant<std::string, double>;

struct Binding {
    std::function<Value()> get;
    std::function<void(const Value&)> set;

    explicit operator bool() const { return static_cast<bool>(get); }
};

// Number held by a value (text is read as a number, empty text as 0).
double number_of(const Value& value);
// Text held by a value (numbers as their shortest exact decimal form).
std::string text_of(const Value& value);

// A std::string variable (any length).
Binding bind(std::string& variable);
// A fixed-width, space-padded text field of a record buffer.
Binding bind_field(char* field, std::size_t width);

namespace detail {

// A value as an arithmetic type: text is converted, whole types round half away from zero.
template <class T>
T arithmetic_of(const Value& v) {
    double d = number_of(v);
    if constexpr (std::is_integral_v<T>) {
        d = d < 0 ? d - 0.5 : d + 0.5;
        return static_cast<T>(static_cast<long long>(d));
    } else {
        return static_cast<T>(d);
    }
}

}  // namespace detail

// An arithmetic variable; text is converted, whole types round half away from zero.
template <class T>
requires std::is_arithmetic_v<T> Binding bind(T& variable) {
    return Binding{[&variable] { return Value{static_cast<double>(variable)}; },
                   [&variable](const Value& v) { variable = detail::arithmetic_of<T>(v); }};
}

// The same for a program-wide variable that other threads read and write
// (dict::globals().DATA1): each read and write is whole.
template <class T>
requires std::is_arithmetic_v<T> Binding bind(std::atomic<T>& variable) {
    return Binding{[&variable] { return Value{static_cast<double>(variable.load())}; },
                   [&variable](const Value& v) { variable = detail::arithmetic_of<T>(v); }};
}

}  // namespace fb::ui
