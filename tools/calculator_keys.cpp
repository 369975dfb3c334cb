/*
 * Holds the aliases the calculator adds while it is open and turns a typed key into a button in
 * two steps. resolve_calculator_key() replaces a key by what its alias stands for, once and
 * without chaining. calculator_button_for_key() then maps the resolved name to a button, and a
 * name with no button, such as "Shift+0", yields nothing.
 */
#include "tools/calculator_keys.h"

namespace fb::tools {

const std::vector<CalculatorKeyAlias>& calculator_key_aliases() {
    static const std::vector<CalculatorKeyAlias> aliases = [] {
        std::vector<CalculatorKeyAlias> a;
        for (char d = '0'; d <= '9'; ++d)
            a.push_back({std::string(1, d), "Num" + std::string(1, d)});
        a.push_back({".", "NumDecimal"});
        a.push_back({"-", "NumMinus"});
        a.push_back({"Shift+-", "NumMinus"});
        a.push_back({"Shift+=", "NumPlus"});
        a.push_back({"Shift+8", "NumMultiply"});
        a.push_back({"/", "NumDivide"});
        a.push_back({"Enter", "="});
        a.push_back({"Shift+9", "Shift+0"});
        return a;
    }();
    return aliases;
}

// The first matching alias wins. The returned view points into the static table, or into the
// caller's key when no alias matches, so in that case it lives only as long as the caller's
// string.
std::string_view resolve_calculator_key(std::string_view key) {
    for (const CalculatorKeyAlias& a : calculator_key_aliases())
        if (a.key == key) return a.stands_for;
    return key;
}

std::optional<CalculatorButton> calculator_button_for_key(std::string_view key) {
    using B = CalculatorButton;
    // "Num1" to "Num9" convert straight to buttons 1 to 9 by their digit. "Num0" is handled apart
    // because Digit0 is numbered 10.
    if (key.size() == 4 && key.substr(0, 3) == "Num" && key[3] >= '0' && key[3] <= '9')
        return key[3] == '0' ? B::Digit0 : static_cast<B>(key[3] - '0');
    struct Entry {
        std::string_view key;
        B button;
    };
    static constexpr Entry kKeys[] = {
        {"NumDecimal", B::Point},  {"NumPlus", B::Plus},     {"NumMinus", B::Minus},
        {"NumMultiply", B::Times}, {"NumDivide", B::Divide}, {"=", B::Equal},
    };
    for (const Entry& e : kKeys)
        if (e.key == key) return e.button;
    return std::nullopt;
}

}  // namespace fb::tools
