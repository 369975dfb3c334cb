// The calculator and the calendar as a form's buttons call them: by procedure
// name, on the caller's thread (modal), so that window code above ui/ needs
// no include of the tools that register them. The value comes back through
// the result text the procedure leaves; the response and result are cleared
// afterwards, so they never pass for the calling form's own outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fb::ui {

inline constexpr const char* kCalculatorProcedure = "Calculator";

// The value the calculator opened on `start` returns; nothing when no
// calculator is registered or it left no number.
std::optional<double> call_calculator(double start = 0);

// The day the calendar titled `title` (Windows-1251) and opened on `day` (0:
// today) returns when the person picks one; nothing when cancelled.
std::optional<std::int32_t> call_calendar(std::int32_t day, const std::string& title);

}  // namespace fb::ui
