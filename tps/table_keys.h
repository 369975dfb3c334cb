// A table's keys kept current through its row hooks.
//
// Once installed, every add, change and delete of a row of the table runs key upkeep
// (key_upkeep.h) before the row record is written, with an encoder built from the table's
// layout and its collation record: every key kept current automatically has exactly one entry
// per row that is not null for it, and a refused store (error 40) changes no key and no row.
#pragma once

#include "tps/table.h"

namespace fb::tps {

// Installs key upkeep as the table's keep-keys hook. The table must stay where it is (the
// hook refers to it) for as long as the hook is installed.
void install_key_upkeep(Table& table);

}  // namespace fb::tps
