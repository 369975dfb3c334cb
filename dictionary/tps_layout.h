// The declaration the program gives the storage engine for each of its files.
#pragma once

#include "dictionary/file_layouts.h"
#include "tps/layout.h"

namespace fb::dict {

// The engine layout of a file exactly as the program declares it: field,
// memo and key labels ("JOP:KOD", "FBD:TDK", "JOP:KEY1"), no external names;
// every key ignores case and excludes nulls, keys that are not unique allow
// duplicates, primary keys carry the primary bit; the memo FBD:TDK has size
// 64000 and no flags, the blob STR:FOT is a binary blob; string fields carry
// their form picture, or "s<width>" when they have none; the OEM attribute
// is on.
tps::TableLayout to_tps_layout(FileId file);

}  // namespace fb::dict
