// The rule that enters a posted operation into a row of the sheet (balance_row.h).
#include "reports/balance_row.h"

#include "platform/codepage.h"

namespace fb::reports {

// Converted from UTF-8 to the ANSI code page, so that it compares equal to the one-byte type that
// BAL:PRI and SBY:PRI hold.
std::string active_type() {
    return platform::utf8_to_ansi("А");
}

std::string passive_type() {
    return platform::utf8_to_ansi("П");
}

bool BalanceRow::passive() const {
    // Converted once, on the first call. Any other type, "А" or not, counts as not passive, so
    // enter_operation signs it like an active account.
    static const std::string passive = passive_type();
    return pri == passive;
}

void enter_operation(BalanceRow& row, BalanceSide side, const BalanceRange& range,
                     std::int32_t date, double summa_v, double summa) {
    // Later operations touch no column; earlier ones are split at range.from below.
    if (date > range.to) return;
    // A debit raises an active account's balance and lowers a passive one's.
    const bool raises = (side == BalanceSide::Debit) != row.passive();
    const double sign = raises ? 1.0 : -1.0;
    const double amounts[3] = {summa_v, summa, summa};  // currency, roubles, "итг"
    BalanceAmounts& a = row.amounts;
    const int turnover = side == BalanceSide::Debit ? kDebit : kCredit;
    // Turnovers are unsigned sums and only the balances take the sign. A later credit of 20 to
    // that account adds 20 to the credit turnover and makes closing -50.
    const bool before = date < range.from;
    for (int k = 0; k < 3; ++k) {
        if (before)
            a[kOpening + k] += sign * amounts[k];
        else
            a[turnover + k] += amounts[k];
        a[kClosing + k] += sign * amounts[k];
    }
}

BalanceTotals balance_totals(const std::vector<BalanceRow>& rows) {
    BalanceTotals t;
    const std::string active = active_type(), passive = passive_type();
    for (const BalanceRow& row : rows) {
        // Rows of any other type are skipped, so they count in neither total.
        BalanceAmounts* sums = row.pri == active    ? &t.active
                               : row.pri == passive ? &t.passive
                                                    : nullptr;
        if (!sums) continue;
        for (int k = 0; k < kBalanceAmounts; ++k)
            (*sums)[k] += row.amounts[k];
    }
    return t;
}

}  // namespace fb::reports
