// The calendar window on the window model: the month title, the weekday
// headers, six rows of seven day buttons, the move buttons and the close
// button, driven by the Calendar rules.
#pragma once

#include <string>

#include "tools/calendar.h"
#include "ui/dialog.h"

namespace fb::tools {

// One use of `calendar`, modal on the calling thread: opens on `date` (today
// when it is 0 or outside the range) with `caption` and returns when the
// window closes; the response and the selected date are then in the object.
void run_calendar(Calendar& calendar, const std::string& caption, DayNumber date);

// What a date field's calendar button does: sets select on close, runs the
// calendar on the field's date and returns the field's new value (the picked
// date, or the value it had when the calendar was cancelled).
DayNumber pick_date(Calendar& calendar, const std::string& caption, DayNumber field_value);

// The window's procedure name. Besides its buttons and keys it takes a date
// whole, as the key ui::kPickDateKey + "DAY.MONTH.YEAR" (a script's `date`).
inline constexpr const char* kCalendarProcedure = ui::kCalendarWindowProcedure;

}  // namespace fb::tools
