// One row of the turnover-balance sheet (an account of the plan) and the
// rule that enters a posted operation into it, without files.
//
// The twelve amounts, in the sheet's column order: the opening balance
// (operations dated before the start date), the debit turnover and the credit
// turnover (operations dated from the start date to the end date, both
// inclusive) and the closing balance (everything up to the end date), each in
// the account's currency (the operations' JOP:SUMMA_V, whatever their
// currency), in roubles (JOP:SUMMA) and in "итг" (JOP:SUMMA again). Balances
// carry the account's sign rule: a debit raises an active account and lowers
// a passive one, a credit the reverse. The turnovers are plain sums, so on
// every row
//   active:  opening + debit - credit = closing
//   passive: opening - debit + credit = closing
// in each of the three kinds of amount, and an operation between two
// accounts of the plan adds the same to the active and to the passive
// totals of each balance column.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fb::reports {

// Positions of the amounts in BalanceRow::amounts, in column order: the
// first of each group of three (BAL:OST_V, OST_VR, OST_VE; OB_D, OB_DR,
// OST_DE; OB_K, OB_KR, OST_KE; OST_I, OST_IR, OST_IE) ...
inline constexpr int kOpening = 0, kDebit = 3, kCredit = 6, kClosing = 9;
inline constexpr int kBalanceAmounts = 12;
// ... and within each group: currency, roubles, "итг".
inline constexpr int kCurrency = 0, kRoubles = 1, kTotal = 2;

using BalanceAmounts = std::array<double, kBalanceAmounts>;

struct BalanceRow {
    std::string pri;  // BAL:PRI, "А" or "П" (Windows-1251, one byte)
    std::string nom;  // BAL:NOM as the plan stores it (nine characters)
    BalanceAmounts amounts{};

    bool passive() const;
    friend bool operator==(const BalanceRow&, const BalanceRow&) = default;
};

// The two account types the sheet knows, as BAL:PRI and SBY:PRI hold them.
std::string active_type();   // "А"
std::string passive_type();  // "П"

// The date range of a build: day numbers, both inclusive.
struct BalanceRange {
    std::int32_t from = 0, to = 0;
};

enum class BalanceSide { Debit, Credit };

// Enters one side of a posted operation dated `date` into the account's row:
// nothing after the end date; before the start date into the opening
// balance, otherwise into that side's turnover; into the closing balance in
// both cases.
void enter_operation(BalanceRow& row, BalanceSide side, const BalanceRange& range,
                     std::int32_t date, double summa_v, double summa);

// The sheet's totals: the twelve amounts summed over the active rows and
// over the passive rows, column by column; rows of any other type count in
// neither.
struct BalanceTotals {
    BalanceAmounts active{}, passive{};
};
BalanceTotals balance_totals(const std::vector<BalanceRow>& rows);

}  // namespace fb::reports
