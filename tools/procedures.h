// The calculator and the calendar as window procedures by name, so that a
// script (or any caller by name) can call them as their callers do:
//
//   Calculator [VALUE]          the calculator on the starting value VALUE
//                               ("12.5", "-3"; none or not a number: 0);
//                               leaves the value it returns as the result.
//   Calendar [D.M.Y [CAPTION]]  the calendar on that date (none, 0 or not a
//                               date: today) with CAPTION ("Выбрать дату" by
//                               default), as a date field's button opens it;
//                               leaves the response (1 picked, 2 cancelled)
//                               and the field's value after it, "D.M.Y" ("" for
//                               an empty field left empty), as the result.
#pragma once

namespace fb::tools {

void register_tool_procedures();

}  // namespace fb::tools
