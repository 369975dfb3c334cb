/*
 * Tests currency_position and the rate helpers. A table of accounts built through record() checks
 * the kind, text, both balances and size for each currency, rate and account type. A second test
 * checks that a difference within the REAL equality gives no position while a cent does not. A
 * third checks that rates_in_force copies the globals and that rate_of trims trailing blanks but
 * otherwise matches codes exactly.
 */
#include "reports/currency_position.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dictionary/globals.h"
#include "platform/codepage.h"

namespace fb::reports {
namespace {

// deb and kre are the currency turnovers and debr and krer the rouble ones. An active account's
// balances are debit minus credit and a passive one's credit minus debit, so passive 20/120 and
// 580/3480 give 100 and 2900.
struct Account {
    const char* type;  // UTF-8
    const char* val;
    double deb = 0, kre = 0, debr = 0, krer = 0;
};

// Only the type goes through utf8_to_ansi; the currency codes in the cases are plain ASCII and are
// set as they are.
dict::SbyRecord record(const Account& a) {
    dict::SbyRecord r;
    r.set_PRI(platform::utf8_to_ansi(a.type));
    r.set_VAL(a.val);
    r.set_DEB(a.deb);
    r.set_KRE(a.kre);
    r.set_DEBR(a.debr);
    r.set_KRER(a.krer);
    return r;
}

TEST(CurrencyPosition, KindSizeAndTextByBalanceRateTypeAndCurrency) {
    // Rates around the break-even point of 100 USD against 2900 roubles: 29 gives none, 30 gives
    // long of 3000 - 2900 = 100, and 28 gives short of 100.
    const Rates usd30{.usd = 30}, usd28{.usd = 28}, usd29{.usd = 29};
    // In these rates, active GBP 10 against 500 is 450 - 500 = -50 (short, with the leading
    // blank), EUR 10 against 880 is 900 - 880 = 20 long, and JPY 1000 against 250 is 300 - 250 =
    // 50 long.
    const Rates all{.usd = 29, .eur = 90, .gbp = 45, .jpy = 0.3, .chf = 70};
    // With EUR left at 0 the currency balance is worth nothing, so 10 EUR against 900 roubles is
    // short of the whole 900, and against -900 it is long of 900.
    const Rates no_eur{.usd = 29, .gbp = 45};  // EUR left at 0
    // Each case gives the expected balances and size. A passive, debit-heavy USD account has both
    // balances negative: -2800 against -2900 still gives d = 100, a long position.
    struct Case {
        const char* what;
        Account account;
        Rates rates;
        PositionKind kind;
        const char* text;
        double ost_v, ost_r, size;
    } cases[] = {
        {"USD 100 / 2900 at 30",
         {"А", "USD", 100, 0, 2900, 0},
         usd30,
         PositionKind::Long,
         "Длинная",
         100,
         2900,
         100},
        {"at 28",
         {"А", "USD", 100, 0, 2900, 0},
         usd28,
         PositionKind::Short,
         "Короткая",
         100,
         2900,
         100},
        {"at 29",
         {"А", "USD", 100, 0, 2900, 0},
         usd29,
         PositionKind::None,
         "Нет поз.",
         100,
         2900,
         0},
        {"passive USD: credit less debit, same formula",
         {"П", "USD", 20, 120, 580, 3480},
         usd30,
         PositionKind::Long,
         "Длинная",
         100,
         2900,
         100},
        {"passive USD, debit-heavy",
         {"П", "USD", 100, 0, 2900, 0},
         usd28,
         PositionKind::Long,
         "Длинная",
         -100,
         -2900,
         100},
        {"RUR agreeing, whatever the rates",
         {"А", "RUR", 500, 0, 500, 0},
         Rates{},
         PositionKind::None,
         "Нет.поз",
         500,
         500,
         0},
        {"RUR with the rouble side of a currency purchase",
         {"А", "RUR", 500, 0, 800, 0},
         all,
         PositionKind::Short,
         "Короткая",
         500,
         800,
         300},
        {"RUR passive long",
         {"П", "RUR", 0, 700, 0, 400},
         all,
         PositionKind::Long,
         "Длинная",
         700,
         400,
         300},
        {"GBP active short: leading blank",
         {"А", "GBP", 10, 0, 500, 0},
         all,
         PositionKind::Short,
         " Короткая",
         10,
         500,
         50},
        {"GBP passive short",
         {"П", "GBP", 0, 10, 0, 500},
         all,
         PositionKind::Short,
         "Короткая",
         10,
         500,
         50},
        {"GBP active long",
         {"А", "GBP", 12, 0, 500, 0},
         all,
         PositionKind::Long,
         "Длинная",
         12,
         500,
         40},
        {"GBP active none",
         {"А", "GBP", 10, 0, 450, 0},
         all,
         PositionKind::None,
         "Нет поз.",
         10,
         450,
         0},
        {"EUR", {"А", "EUR", 10, 0, 880, 0}, all, PositionKind::Long, "Длинная", 10, 880, 20},
        {"JPY", {"А", "JPY", 1000, 0, 250, 0}, all, PositionKind::Long, "Длинная", 1000, 250, 50},
        {"CHF", {"А", "CHF", 10, 0, 710, 0}, all, PositionKind::Short, "Короткая", 10, 710, 10},
        {"rate left 0: short of the rouble balance",
         {"А", "EUR", 10, 0, 900, 0},
         no_eur,
         PositionKind::Short,
         "Короткая",
         10,
         900,
         900},
        {"rate left 0, rouble balance negative: long",
         {"А", "EUR", 10, 0, 0, 900},
         no_eur,
         PositionKind::Long,
         "Длинная",
         10,
         -900,
         900},
        {"rate left 0, rouble balance 0: none",
         {"А", "EUR", 10, 0, 0, 0},
         no_eur,
         PositionKind::None,
         "Нет поз.",
         10,
         0,
         0},
        {"currency outside the six: no rate",
         {"А", "XXX", 5, 0, 7, 0},
         all,
         PositionKind::Short,
         "Короткая",
         5,
         7,
         7},
        {"type of neither kind: no balance",
         {"Х", "USD", 100, 0, 2000, 0},
         all,
         PositionKind::None,
         "Нет поз.",
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case's description.
        SCOPED_TRACE(c.what);
        const CurrencyPosition p = currency_position(record(c.account), c.rates);
        EXPECT_EQ(p.kind, c.kind);
        // The text is converted back to UTF-8 so it can be compared with the table's UTF-8
        // literals.
        EXPECT_EQ(platform::ansi_to_utf8(p.poz), c.text);
        EXPECT_DOUBLE_EQ(p.ost_v, c.ost_v);
        EXPECT_DOUBLE_EQ(p.ost_r, c.ost_r);
        // The size comes from a product and a subtraction of doubles, for example 12*45 - 500, so
        // it is compared within 1e-9.
        EXPECT_NEAR(p.val_poz, c.size, 1e-9);
    }
}

TEST(CurrencyPosition, ADifferenceWithinTheEqualityIsNoPositionAndKeepsItsSize) {
    // 0.3 * 3 is 0.8999999999999999 in doubles: D is a hair below zero,
    // which the plain comparison would call short.
    const CurrencyPosition p =
        currency_position(record({"А", "USD", 0.3, 0, 0.9, 0}), Rates{.usd = 3});
    EXPECT_EQ(p.kind, PositionKind::None);
    EXPECT_EQ(platform::ansi_to_utf8(p.poz), "Нет поз.");
    // val_poz is d itself, not zeroed: just below zero but above -1e-15.
    EXPECT_LT(p.val_poz, 0);
    EXPECT_GT(p.val_poz, -1e-15);

    // A difference of a cent is a position.
    const CurrencyPosition cent =
        currency_position(record({"А", "USD", 100, 0, 2899.99, 0}), Rates{.usd = 29});
    // 100*29 = 2900 against 2899.99 leaves d = 0.01, which lies outside the equality, so the
    // position is long.
    EXPECT_EQ(cent.kind, PositionKind::Long);
    EXPECT_NEAR(cent.val_poz, 0.01, 1e-9);
}

TEST(CurrencyPosition, RatesAreThoseInForceAndTheCodeMayCarryBlanks) {
    dict::Globals& g = dict::globals();
    // A distinct rate for each currency makes a mix-up between fields visible. Rates holds copied
    // doubles, so the globals can be cleared right after reading them.
    g.K_USD = 1, g.K_EUR = 2, g.K_GBP = 3, g.K_JPY = 4, g.K_CHF = 5;
    const Rates r = rates_in_force();
    g.clear();
    const struct {
        const char* code;
        double rate;
    } cases[] = {{"RUR", 1}, {"USD", 1},  {"EUR", 2}, {"GBP", 3}, {"JPY", 4},
                 {"CHF", 5}, {"CHF ", 5}, {"usd", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(rate_of(c.code, r), c.rate) << "'" << c.code << "'";
    // RUR's rate is 1 even when every rate in Rates is 0.
    EXPECT_EQ(rate_of("RUR", Rates{}), 1);
}

}  // namespace
}  // namespace fb::reports
