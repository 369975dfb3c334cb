// tpsutil check of one table, above the pager's integrity check:
//   - the rows' counter record exists and counts the table's row records;
//   - every row record holds exactly the table's record length;
//   - each key's counter record exists and counts its entries (indexes
//     declared without components are kept outside the file and skipped);
//   - every entry leads to a row whose encoded entry is that entry, and every
//     row has its entry in every key that is not null for it (rows from a
//     key's missing-from number on may lack entries);
//   - every memo segment belongs to a row and to a declared memo or blob.
#pragma once

#include <string>

#include "tps/error.h"
#include "tps/pager.h"

namespace fb::tps::tpsutil {

// Checks table `name`; fault names the first fault found, empty when none.
// A failed read of the file is returned as the status.
Status check_table(Pager& pager, const std::string& name, std::string& fault);

// "Record Not Found (error 35)", with the check number of error 90 and the
// extended text when there are.
std::string describe(const Status& s);

}  // namespace fb::tps::tpsutil
