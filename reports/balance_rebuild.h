// The rebuild of the sheet's rows in BAL from the operations, and the rows
// read back, on the calling thread's file managers (the functions count
// their own use of BAL, JOP and SBY).
//
// rebuild_balance() reads every operation of JOP in record order. A posted
// operation (JOP:R_LONG1 = 1) dated up to the end date enters the rows of
// its debit and its credit account (balance_row.h); an account is found in
// the plan by number (SBY:key2) and counts only when its type is "А" or "П";
// a side whose number names no such account contributes nothing. Rows are
// kept in memory by type and number, one per account, and written once at
// the end.
//
// The whole rebuild is one transaction over BAL, JOP and SBY, started within
// 2 seconds: every row of BAL is deleted (row by row, so that the table keeps
// its collation record), the operations and accounts are read, the rows are
// added, then everything is committed. Another copy of the program that
// opens the sheet meanwhile reads BAL as the last build left it, never a
// half-built one; one that posts or builds at the same moment waits for the
// files (or gives up after its own wait), so the rows are those of one
// moment of the books and two builds never interleave. On any failure
// nothing is changed: message 24 when the transaction could not start, the
// file layer's messages for a read or a write, message 28 for the commit.
//
//   const auto outcome = rebuild_balance({data1, data2}, [&](std::int64_t n) { show(n); });
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "reports/balance_row.h"

namespace fb::reports {

struct RebuildOutcome {
    std::int64_t operations = 0;  // read, posted or not
    std::size_t rows = 0;         // written to BAL
};

// The count of operations read so far; called at most once per `interval`
// while the operations are read, and once more with the final count.
using RebuildProgress = std::function<void(std::int64_t operations)>;

std::optional<RebuildOutcome> rebuild_balance(
    const BalanceRange& range, const RebuildProgress& progress = {},
    std::chrono::milliseconds interval = std::chrono::milliseconds(200));

// The rows of BAL in the order of BAL:key1 (type, then number); nothing
// after a read failed (its message shown).
std::optional<std::vector<BalanceRow>> read_balance_rows();

}  // namespace fb::reports
