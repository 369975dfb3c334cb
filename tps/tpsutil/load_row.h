// A row of a table from one JSON line in the shape `tpsutil dump` prints:
// members named by field, memo and blob labels (in any case), "rec" ignored,
// a field that is missing or null cleared (spaces for STRING, zero bytes
// else). Numbers as JSON numbers, integers in their type's range; text as
// UTF-8, stored in Windows-1251 (text that has no Windows-1251 form is
// refused, never replaced); a DATE as "YYYY-MM-DD"; an array field as a JSON
// array of at most its element count; memo text as a string, a binary memo
// and a blob as base64.
#pragma once

#include <string>
#include <vector>

#include "tps/layout.h"
#include "tps/tpsutil/json_read.h"

namespace fb::tps::tpsutil {

struct LoadedRow {
    std::string image;                  // the record image (Windows-1251 text)
    std::vector<std::string> contents;  // one per memo or blob, as memo_store.h takes them
};

// False with `why` set when the object cannot be a row of the layout.
bool row_from_json(const TableLayout& layout, const JsonObject& object, LoadedRow& out,
                   std::string& why);

}  // namespace fb::tps::tpsutil
