// The name a program opens a table by: a physical file name, optionally
// followed by "\!" (or "/!") and the table's name inside that file.
//
// The split is at the first "\!" or "/!" whose left part is not an existing
// folder (so "DATA/!sec.tps" with DATA a folder is the file "DATA/!sec.tps");
// the table name is the rest, in upper case; without a split the table is
// "UNNAMED" (as it is when the part after the split is empty). Both "\" and "/" separate folders:
// the file part keeps "/" only. A file name whose last part has no '.' gets the extension ".TPS".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fb::tps {

inline constexpr std::string_view kUnnamedTable = "UNNAMED";
inline constexpr std::string_view kDefaultExtension = ".TPS";

struct TablePath {
    std::string file;    // physical file, default extension applied
    std::string table;   // upper case
    bool split = false;  // the name had a table part
};

// is_directory tells whether a path names an existing folder.
TablePath split_table_path(std::string_view full,
                           const std::function<bool(const std::string&)>& is_directory);

// The file name with "\" turned into "/" and ".TPS" added when its last part
// has no extension.
std::string with_default_extension(std::string_view file);

}  // namespace fb::tps
