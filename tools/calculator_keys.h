// Keyboard aliases as data, and the calculator's own.
//
// A key is named by its modifiers and its key: "Ctrl+Insert", "Shift+8",
// "9", ".", "Enter"; the numeric keypad's keys are "Num0" to "Num9",
// "NumDecimal", "NumPlus", "NumMinus", "NumMultiply" and "NumDivide". An
// alias makes one key stand for another. While the calculator is open it adds
// its aliases to those in force (its own win for the same key); when it closes
// it gives back exactly the set that was in force when it opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/calculator_controls.h"

namespace fb::tools {

struct KeyAlias {
    std::string key;
    std::string stands_for;

    bool operator==(const KeyAlias&) const = default;
};

using KeyAliases = std::vector<KeyAlias>;

// The aliases the calculator adds while it is open.
const KeyAliases& calculator_key_aliases();

// The set in force while the calculator is open, given the set before it.
KeyAliases with_calculator_aliases(const KeyAliases& in_force);

// The key that `key` stands for under `aliases` (itself when it has no alias).
std::string_view resolve_key(const KeyAliases& aliases, std::string_view key);

// The button a key presses once aliases are resolved: the keypad's digits,
// point and operators, and "=" for the compute button.
std::optional<CalculatorButton> calculator_button_for_key(std::string_view resolved_key);

}  // namespace fb::tools
