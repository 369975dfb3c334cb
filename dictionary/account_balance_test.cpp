/*
 * Checks account_balance on a table of types and turnovers, then through an SbyRecord.
 */
#include "dictionary/account_balance.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace fb::dict {
namespace {

TEST(AccountBalance, ActiveDebitMinusCreditPassiveTheReverseOtherTypesNone) {
    // The type letters are written in UTF-8 and converted to the Windows-1251 bytes the function
    // compares against.
    const auto ansi = [](const char* s) { return platform::utf8_to_ansi(s); };
    struct Case {
        std::string type;
        double deb, kre, debr, krer;
        std::optional<AccountBalance> balance;
    } cases[] = {
        {ansi("А"), 100, 30, 9000, 2700, AccountBalance{70, 6300}},
        {ansi("П"), 100, 30, 9000, 2700, AccountBalance{-70, -6300}},
        {ansi("П"), 30, 100, 0, 50.5, AccountBalance{70, 50.5}},
        {ansi("А "), 0, 0, 0, 0, AccountBalance{0, 0}},             // as a STRING field pads it
        {ansi("А"), 0.1, 0.3, 1, 1, AccountBalance{0.1 - 0.3, 0}},  // not rounded
        // A rouble account in a currency operation: the two balances differ.
        {ansi("А"), 10, 0, 10, 500, AccountBalance{10, -490}},
        {"A", 100, 30, 0, 0, std::nullopt},  // a Latin letter
        {ansi("а"), 100, 30, 0, 0, std::nullopt},
        {"", 100, 30, 0, 0, std::nullopt},
        {" ", 100, 30, 0, 0, std::nullopt},
        {ansi("АП"), 100, 30, 0, 0, std::nullopt},
    };
    // On failure the message shows the type back in UTF-8 with the turnovers, to tell the cases
    // apart.
    for (const Case& c : cases)
        EXPECT_EQ(account_balance(c.type, c.deb, c.kre, c.debr, c.krer), c.balance)
            << platform::ansi_to_utf8(c.type) << " " << c.deb << " " << c.kre;

    SbyRecord account;
    account.set_PRI(ansi("П"));
    account.set_DEB(100);
    account.set_KRE(30);
    account.set_DEBR(7000);
    account.set_KRER(2000);
    // Passive: credit minus debit, 30 - 100 = -70 and 2000 - 7000 = -5000.
    EXPECT_EQ(account_balance(account), (AccountBalance{-70, -5000}));
    // After clear() the record is expected to give no balance, matching the empty-type case above.
    account.clear();
    EXPECT_EQ(account_balance(account), std::nullopt);
}

}  // namespace
}  // namespace fb::dict
