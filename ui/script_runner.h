// Plays a script of actions against the windows without a display and prints
// what they show. One action a line; blank lines and lines starting with '#'
// are skipped; CONTROL is a use name (?KOD) or a caption in double quotes.
//
//   call PROCEDURE [ARGUMENT]   start a registered procedure on a new thread
//   menu ITEM                   choose a menu item (caption, quoted or not)
//   type CONTROL TEXT           type TEXT (rest of the line, quotes optional) and leave the field
//   press CONTROL               press a button, check box, radio or tab
//   select ROW                  highlight row ROW (from 1) of the list
//   open ROW                    double-click row ROW of the list
//   tab N                       choose tab N (from 1) of the sheet
//   key KEYNAME                 press a key (Ctrl+H, Esc, Enter, Down, ...)
//   tick                        one timer tick
//   answer yes|no|ok|cancel     answer the waiting message box
//   file PATH                   choose PATH in the waiting open-file dialog
//   date DAY.MONTH.YEAR         choose a date in the waiting calendar
//   request insert|change|delete|select|view   the request the next form called takes over
//   cancel                      cancel the waiting dialog, or close the current window
//   window PROCEDURE            act on that procedure's window (several threads)
//   show                        print one JSON line per open window
//   result                      print the response and the result the last called procedure left
//
// Every action waits until the program has settled. The first action that
// cannot be done stops the script with "line N: ..." on the error stream.
#pragma once

#include <iosfwd>
#include <string>

namespace fb::ui {

// Returns 0 when every line was played, 1 otherwise.
int run_script(std::istream& script, std::ostream& out, std::ostream& err);
int run_script_file(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace fb::ui
