// The two tables of day names, indexed by the day number modulo 7 (0
// Sunday), and the status-bar texts built from them: the main frame and the
// windows with a clock in their status bar show them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace fb::ui {

// Windows-1251, padded with spaces to 9 and 11 characters.
const std::array<std::string, 7>& short_day_names();
const std::array<std::string, 7>& full_day_names();

// The day name (trailing spaces removed), ", " and the date in the long
// date picture "D4".
std::string day_and_date(const platform::LocalDateTime& now, bool full_name);
// The time of day in picture "T4".
std::string time_of_day(const platform::LocalDateTime& now);

}  // namespace fb::ui
