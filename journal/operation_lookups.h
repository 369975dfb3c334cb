// The records the operation form looks up behind its codes, read into the
// calling thread's record buffers through its file managers (the form's
// thread has opened the files): an account by its number (SBY:NOM through
// SBY:key2) and a participant, counterparty, goods group or goods item by its
// code (the file's first key). A number or code that names nothing reads
// nothing and says so quietly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/file_layouts.h"

namespace fb::journal {

// The account numbered `number` (nine characters, as JOP:DEB holds it) in
// the thread's SBY buffer; false when the plan has none (the buffer is then
// as the failed read left it).
bool fetch_account(std::string_view number);

// The record with code `code` of GTV, STR, PRD or TVR in the thread's buffer
// of that file; false when none has it (0 and codes outside the field's range
// name nothing).
bool fetch_code(dict::FileId file, std::int64_t code);

// NAME1 of that record, trailing blanks removed; "" when none has the code.
std::string code_name(dict::FileId file, std::int64_t code);

// The first `width` characters of a text, trailing blanks removed.
std::string first_chars(std::string_view text, std::size_t width);

}  // namespace fb::journal
