/*
 * Works out one account's open currency position. currency_position reads the account's currency
 * and rouble balances and values the currency balance with rate_of at the given rates, which
 * rates_in_force copies from the globals. It then sorts the difference into long, short or none
 * and attaches the matching Windows-1251 text. The texts come from one Texts object that is built
 * on the first call and shared by every later call.
 */
#include "reports/currency_position.h"

#include "dictionary/account_balance.h"
#include "dictionary/fixed_text.h"
#include "dictionary/globals.h"
#include "dictionary/real_math.h"
#include "platform/codepage.h"

namespace fb::reports {
namespace {

struct Texts {
    std::string long_position = platform::utf8_to_ansi("Длинная");
    std::string short_position = platform::utf8_to_ansi("Короткая");
    std::string short_active_gbp = platform::utf8_to_ansi(" Короткая");
    std::string none = platform::utf8_to_ansi("Нет поз.");
    std::string none_rur = platform::utf8_to_ansi("Нет.поз");
};

// A function-local static, so the five conversions run once, on first use rather than at program
// start.
const Texts& texts() {
    static const Texts t;
    return t;
}

}  // namespace

Rates rates_in_force() {
    const dict::Globals& g = dict::globals();
    return Rates{.usd = g.K_USD, .eur = g.K_EUR, .gbp = g.K_GBP, .jpy = g.K_JPY, .chf = g.K_CHF};
}

double rate_of(std::string_view currency, const Rates& rates) {
    // Only trailing blanks are trimmed and the comparisons are exact, so "USD " matches while
    // "usd" and "" fall through to 0.
    currency = dict::trim_right(currency);
    if (currency == "RUR") return 1;
    if (currency == "USD") return rates.usd;
    if (currency == "EUR") return rates.eur;
    if (currency == "GBP") return rates.gbp;
    if (currency == "JPY") return rates.jpy;
    if (currency == "CHF") return rates.chf;
    return 0;
}

CurrencyPosition currency_position(const dict::SbyRecord& account, const Rates& rates) {
    CurrencyPosition p;
    // With no balance both fields stay 0, so valued and ost_r are both 0 and the account lands in
    // the None branch.
    if (const auto balance = dict::account_balance(account)) {
        p.ost_v = balance->currency;
        p.ost_r = balance->roubles;
    }
    const std::string_view currency = dict::trim_right(account.VAL());
    const bool rouble = currency == "RUR";
    // A rouble account's currency balance is taken as it is.
    const double valued = rouble ? p.ost_v : p.ost_v * rate_of(currency, rates);
    const double d = valued - p.ost_r;
    const Texts& t = texts();
    // Equality is tested before the sign of d, so a tiny nonzero d, such as 0.3*3 against 0.9,
    // counts as no position and val_poz keeps that tiny value rather than 0.
    if (dict::reals_equal(valued, p.ost_r)) {
        p.kind = PositionKind::None;
        p.val_poz = d;
        p.poz = rouble ? t.none_rur : t.none;
    } else if (d > 0) {
        p.kind = PositionKind::Long;
        p.val_poz = d;
        p.poz = t.long_position;
    } else if (d < 0) {
        p.kind = PositionKind::Short;
        // The size is reported as positive: 100 USD at 28 against 2900 roubles gives d = 2800 -
        // 2900 = -100 and val_poz 100.
        p.val_poz = -d;
        const bool active =
            dict::trim_right(account.PRI()) == std::string_view(&dict::kActiveType, 1);
        p.poz = currency == "GBP" && active ? t.short_active_gbp : t.short_position;
    } else {
        // Not a number (a turnover stored as one): no position to show.
        p.poz = rouble ? t.none_rur : t.none;
    }
    return p;
}

}  // namespace fb::reports
