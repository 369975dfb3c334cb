// Putting the program's case table in force: the locale settings' case table
// becomes the storage engine's current one, which tables created from then
// on copy into their collation record. Windows that apply the locale again
// when they open do this; it is safe from any thread.
#pragma once

namespace fb::dict {

void apply_case_table();

}  // namespace fb::dict
