// tpsutil load PATH LAYOUT [--tx]: rows read as JSON lines (load_row.h) from
// an input stream, added to a table of one of the program's own layouts.
//
// A missing file or table is created as the program creates it: its
// declaration with the OEM attribute, and a collation record made from the
// program's locale settings. Rows are added through the operations of an
// open table (open_table.h), each committed on its own, so other processes
// may write the file meanwhile; with --tx all rows are added in one
// transaction. A row that leaves the auto-numbered field of the layout's
// first key 0 or blank gets the key's highest number plus 1, drawn again when
// another process took it first. A line that cannot be a row, or a row
// a unique key refuses (error 40), ends the load with the line number on the
// error stream: the rows before it stay, the refused one leaves nothing
// behind. Blank lines are passed over.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file.h"

namespace fb::tps::tpsutil {

// args are the command-line words, "load" first.
int cmd_load(const std::vector<std::string>& args, platform::FileSystem& fs, std::istream& in,
             std::ostream& out, std::ostream& err);

}  // namespace fb::tps::tpsutil
