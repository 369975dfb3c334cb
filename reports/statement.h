// The account statement's rules, without a window: which operations are its
// rows, the amounts of a row, the totals of the rows over the date range,
// the opening turnovers from the operations before it, and the balances.
//
// An operation counts only when it is posted (JOP:R_LONG1 = 1). Account
// numbers and currency codes are the record buffers' fixed-width
// Windows-1251 texts; two of them are equal when they are equal without
// their trailing blanks.
//
// Row amounts, for the account on the debit side (the credit side alike,
// with JOP:KRE into kre and krer; an operation with the account on both
// sides fills both pairs):
//   account currency not "RUR"             deb = SUMMA_V  debr = SUMMA
//   "RUR" account, operation in "RUR"      deb = SUMMA_V  debr = SUMMA
//   "RUR" account, operation in another    deb = 0        debr = SUMMA
//   the account not on the side            0 and 0
//
// The reads go through the date key JOP:key2 of the calling thread's JOP
// manager (its window has the file open), on the engine's own copy of the
// record: the thread's JOP record buffer is left as it was. The key gives
// the numbers of the operations of the dates wanted, which are then read in
// record order, so that each page of rows is read once however their dates
// lie. The totals read the operations from DATA1 to DATA2 only; the opening
// turnovers read those dated before DATA1 only, which gives what reading the
// whole file would give: an operation without a date (which the key leaves
// out) counts as dated before every date, so while the file holds any, the
// whole file is read instead, in record order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/file_manager.h"
#include "dictionary/records.h"

namespace fb::reports {

// What a statement is asked for: the request window's parameters.
struct StatementQuery {
    std::int32_t from = 0, to = 0;  // DATA1, DATA2 (day numbers), both included
    std::string account;            // K_SBYD
    std::string correspondent;      // K_SBYK; blank: every correspondent account
    std::string currency;           // the account's SBY:VAL; blank when it is not in the plan
};

// Turnovers of the account: debit and credit, in its currency and in roubles.
struct Turnovers {
    double deb = 0, debr = 0, kre = 0, krer = 0;
    Turnovers& operator+=(const Turnovers& other);
    friend bool operator==(const Turnovers&, const Turnovers&) = default;
};

// The amounts of an operation for the account numbered `account` whose
// currency is `currency` (the table above).
Turnovers row_amounts(const dict::JopRecord& op, std::string_view account,
                      std::string_view currency);

// Whether an operation is a row of the statement, its date aside: it names
// the account on a side, it is posted, and when a correspondent account is
// given it names that one on a side too.
bool is_statement_row(const dict::JopRecord& op, const StatementQuery& query);

// Whether an operation enters the opening turnovers, its date aside: posted
// and naming the account on a side, whatever the correspondent account.
bool counts_in_opening(const dict::JopRecord& op, const StatementQuery& query);

struct StatementBalances {
    double vx_ost = 0, vx_ostr = 0;   // opening: currency, roubles
    double isx_val = 0, isx_rub = 0;  // closing
    friend bool operator==(const StatementBalances&, const StatementBalances&) = default;
};

// The balances of an account of type `type` (TYP_D) from the opening
// turnovers and the totals of the rows: "А" debit less credit, "П" credit
// less debit; nothing for any other type (the window keeps what it showed).
std::optional<StatementBalances> statement_balances(std::string_view type, const Turnovers& opening,
                                                    const Turnovers& totals);

// Told the count of operations read so far, every kProgressStep of them.
using ScanProgress = std::function<void(std::int64_t read)>;
inline constexpr std::int64_t kProgressStep = 4096;

// One row of the statement: the operation and its amounts.
struct StatementRow {
    dict::JopRecord operation;
    Turnovers amounts;
};

// The rows of the statement dated from query.from to query.to in the date
// key's order (by date, operations of one date as the key keeps them). False
// when a read failed (out is then left as it was).
bool statement_rows(dict::FileManager& jop, const StatementQuery& query,
                    std::vector<StatementRow>& out);

// The totals of the rows dated from query.from to query.to. False when a
// read failed (out is then left as it was).
bool statement_totals(dict::FileManager& jop, const StatementQuery& query, Turnovers& out);

// The opening turnovers: the row amounts of the operations dated before
// query.from that count in the opening, read through the date key (see
// above). `read` is the count of operations read. False when a read failed
// (out and read are then left as they were).
bool opening_turnovers(dict::FileManager& jop, const StatementQuery& query, Turnovers& out,
                       std::int64_t& read, const ScanProgress& progress = {});

// The totals and the opening turnovers in one reading: the operations
// dated up to query.to through the date key (or the whole file while some
// operation has no date). The rows of the range lie on the same pages as the
// operations before it, so this costs little more than the opening alone.
// `read` counts the operations read. False when a read failed (the outputs
// are then left as they were).
bool statement_sums(dict::FileManager& jop, const StatementQuery& query, Turnovers& totals,
                    Turnovers& opening, std::int64_t& read, const ScanProgress& progress = {});

// The same by reading every operation of the file in record order, each
// tested for its date: what the opening turnovers must equal.
bool opening_turnovers_full_scan(dict::FileManager& jop, const StatementQuery& query,
                                 Turnovers& out, std::int64_t& read,
                                 const ScanProgress& progress = {});

}  // namespace fb::reports
