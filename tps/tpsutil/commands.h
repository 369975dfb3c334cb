// tpsutil, the engine's command-line tool: the commands, writing to the given
// streams so that they run the same in the executable and in tests.
//
//   tpsutil tables FILE   table names of a file, one a line
//   tpsutil def PATH      the table definition as JSON
//   tpsutil dump PATH     one JSON object a row, in record-number order
//   tpsutil keys PATH KEY record numbers in the order of a key
//   tpsutil load PATH LAYOUT [--tx]
//                         rows from JSON lines (load.h)
//   tpsutil build PATH    every key completed; pack also cuts the file to
//                         the end of its zones
//   tpsutil check PATH    integrity of the file, then of the table (check.h);
//                         every table of the file when PATH names none
//
// PATH is a file name, optionally followed by "\!" or "/!" and a table name
// (table "UNNAMED" without one); a file name without extension gets ".TPS".
// Exit status: 0 success, 1 a fault found by check, 2 any other error (the
// message goes to the error stream).
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file.h"

namespace fb::tps::tpsutil {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFault = 1;
inline constexpr int kExitError = 2;

// args are the command-line words after the program name; `in` is what load
// reads its rows from.
int run(const std::vector<std::string>& args, platform::FileSystem& fs, std::istream& in,
        std::ostream& out, std::ostream& err);
// The same, load reading standard input.
int run(const std::vector<std::string>& args, platform::FileSystem& fs, std::ostream& out,
        std::ostream& err);

}  // namespace fb::tps::tpsutil
