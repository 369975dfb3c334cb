// The field checks of the files: which fields of a record must hold a value
// from a list or a number in a range before a form may save it.
//
// Only JOP (fields 3, 4, 5, 6) and SBY (fields 2, 5, 10, 11) have checks.
// A list test wraps the value as "]" value "[" (text with its trailing spaces
// removed, a number as its plain decimal text) and looks it up in a list
// such as "]RUR[]USD[": the match is exact and case-sensitive, so an empty
// value or a part of a member fails. A range test reads the whole text as a
// number (an empty text, or one that is not a number, is 0) and needs it
// between the bounds inclusive.
//
// A failing check raises its message (17 for a list, 18 for a range) with
// the name shown as %Field and the list or range text as %Message, unless it
// is run without error handling.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dictionary/file_layouts.h"

namespace fb::dict {

struct FieldCheck {
    enum class Test { List, Range };

    FileId file;
    std::uint16_t number;   // field number, from 1
    std::string_view name;  // as the message shows it: "SBY:pri"
    Test test;
    std::string_view members;  // list: "]А[]П[" (Windows-1251)
    double low = 0, high = 0;  // range, inclusive
    int message;               // 17 or 18
    std::string_view text;     // %Message: "'А','П'" or "1 .. 999999999"
};

// The checks of a file in field-number order; empty for files without any.
std::span<const FieldCheck> field_checks(FileId file);
// The check of one field; nullptr when the field has none.
const FieldCheck* field_check(FileId file, std::uint16_t number);

// Whether a record's field passes its check (no message).
bool check_passes(const FieldCheck& check, const char* record);

// Runs every check of the file in field-number order and stops at the first
// failing field: its number, after its message when `report` is set; 0 when
// every check passes.
int validate_record(FileId file, const char* record, bool report = true);
// Runs the check of one field (a field without a check passes): true when it
// passes; otherwise false, after its message when `report` is set.
bool validate_field(FileId file, std::uint16_t number, const char* record, bool report = true);

}  // namespace fb::dict
