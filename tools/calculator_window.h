// The calculator window ("Калькулятор"): the controls of calculator_controls.h
// on the window model, each press forwarded to the Calculator rules, the
// overflow message box, the memory indicator blinking on the timer.
#pragma once

#include <vector>

#include "dictionary/locale_settings.h"
#include "ui/tool_calls.h"

namespace fb::tools {

// Opens the calculator modally on the calling thread with `starting_value`
// and returns when it closes: the computed value after "&OK", the starting
// value otherwise. When `key_aliases` is given, the set it holds on entry is
// what it holds again on return (the aliases in force are given back).
double calculator(double starting_value, std::vector<dict::KeyAlias>* key_aliases = nullptr);

// Procedure name the window registers with the error reporter.
inline constexpr const char* kCalculatorProcedure = ui::kCalculatorProcedure;

}  // namespace fb::tools
