/*
 * Picks the sign of an account's balance from its one-letter type, for the currency and rouble
 * turnovers alike. The record overload reads the SBY fields and defers to the string one.
 */
#include "dictionary/account_balance.h"

namespace fb::dict {

std::optional<AccountBalance> account_balance(std::string_view type, double debit, double credit,
                                              double debit_roubles, double credit_roubles) {
    // A padded field such as "А " still counts as one letter.
    while (!type.empty() && type.back() == ' ')
        type.remove_suffix(1);
    if (type.size() != 1) return std::nullopt;
    if (type.front() == kActiveType)
        return AccountBalance{debit - credit, debit_roubles - credit_roubles};
    if (type.front() == kPassiveType)
        return AccountBalance{credit - debit, credit_roubles - debit_roubles};
    return std::nullopt;
}

std::optional<AccountBalance> account_balance(const SbyRecord& account) {
    return account_balance(account.PRI(), account.DEB(), account.KRE(), account.DEBR(),
                           account.KRER());
}

}  // namespace fb::dict
