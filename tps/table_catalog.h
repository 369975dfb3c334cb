// The tables of a physical file: the table-name records (FE NAME -> T) and,
// per table, its definition blocks (T FA block), its counter records
// (T F6 F3 for the rows, T F6 k for key k; 8 zero bytes when created) and its
// collation record (T FB 01: the OEM flag and the collation tables in force
// when the table was created).
//
// A table number is issued from the file's number counter, like record
// numbers, so numbers are never shared or reused within a file. Everything
// here runs inside the pager's current access and does not commit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tps/definition.h"
#include "tps/error.h"
#include "tps/layout.h"
#include "tps/pager.h"
#include "tps/table.h"

namespace fb::tps {

// Internal check: a table-name record whose data is not a table number.
inline constexpr int kBadNameRecordCheck = 3210;

// Names of the file's tables, in name order.
Status list_tables(Pager& pager, std::vector<std::string>& names);

// The number of the table with this name (compared in upper case).
Status find_table(Pager& pager, std::string_view name, std::uint32_t& number, bool& found);

// Creates the table: an existing table of that name is deleted first (its
// name record and every record of its number); then a new table number, the
// name record, the definition of the declared layout, zeroed counter records
// for the rows and every key, and a collation record made from the current
// collation settings and the declaration's OEM attribute.
Status create_table(Pager& pager, std::string_view name, const TableLayout& declared,
                    std::unique_ptr<Table>& out);

struct OpenOptions {
    // The program's layout; without one the layout is loaded from the file.
    const TableLayout* declared = nullptr;
    bool decimal_check = true;
    // The file may be created by this open: every declared name is required.
    bool may_create = false;
};

// Opens a table by name: error 2 when the file has no such table; error 47
// when the declaration is invalid or differs from the stored definition. A
// table without a collation record follows the current settings and the
// declaration's OEM attribute.
Status open_table(Pager& pager, std::string_view name, const OpenOptions& options,
                  std::unique_ptr<Table>& out);

// Reads the stored definition blocks of table `number` through the pager.
DefinitionBlockReader definition_reader(Pager& pager, std::uint32_t number);

}  // namespace fb::tps
