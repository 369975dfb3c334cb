// An account's balance from its running turnovers, by its type: an active
// account ("А") holds debit minus credit, a passive one ("П") credit minus
// debit, in the account's currency (SBY:DEB, SBY:KRE) and in roubles
// (SBY:DEBR, SBY:KRER). Balances are computed when shown, never stored. An
// account of any other type has no balance: the caller decides what it shows.
//
//   if (auto b = account_balance(thread_records().SBY)) ost_v = b->currency;
#pragma once

#include <optional>
#include <string_view>

#include "dictionary/records.h"

namespace fb::dict {

struct AccountBalance {
    double currency = 0;  // in the account's own currency
    double roubles = 0;   // its rouble equivalent
    friend bool operator==(const AccountBalance&, const AccountBalance&) = default;
};

// The type letters as SBY:PRI holds them (Windows-1251 capitals).
inline constexpr char kActiveType = '\xC0';   // "А"
inline constexpr char kPassiveType = '\xCF';  // "П"

// `type` is SBY:PRI (trailing blanks ignored); nothing when it is neither
// "А" nor "П".
std::optional<AccountBalance> account_balance(std::string_view type, double debit, double credit,
                                              double debit_roubles, double credit_roubles);
std::optional<AccountBalance> account_balance(const SbyRecord& account);

}  // namespace fb::dict
