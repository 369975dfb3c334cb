// The open currency position of one account: its balance in its own currency
// valued at the rate typed for that currency, compared with its rouble
// balance kept by posting.
//
//   ost_v, ost_r  the account's balances by its type (dictionary/account_balance.h;
//                 an account of neither type "А" nor "П" has none and shows 0)
//   R             roubles per unit: "RUR" 1, "USD" K_USD, "EUR" K_EUR, "GBP" K_GBP,
//                 "JPY" K_JPY, "CHF" K_CHF; a code outside the six has no rate (0)
//   D             ost_v * R - ost_r
//
// D above 0 is a long position of size D, below 0 a short one of size -D;
// when ost_v * R equals ost_r under the program's equality of REALs
// (dictionary/real_math.h) there is none, and the size is D itself (zero or
// negligible). A rate left at 0 values the currency balance at nothing.
//
// The kind's text as the positions window shows it (Windows-1251): "Длинная";
// "Короткая", but " Короткая" with a leading blank for an active GBP account;
// "Нет поз.", but "Нет.поз" for a rouble account.
//
//   const auto p = currency_position(thread_records().SBY, rates_in_force());
#pragma once

#include <string>
#include <string_view>

#include "dictionary/records.h"

namespace fb::reports {

// Roubles per unit of each foreign currency.
struct Rates {
    double usd = 0, eur = 0, gbp = 0, jpy = 0, chf = 0;
};

// The rates typed in the request window now (K_USD ... K_CHF).
Rates rates_in_force();

// R for a currency code (trailing blanks ignored).
double rate_of(std::string_view currency, const Rates& rates);

enum class PositionKind { Long, Short, None };

struct CurrencyPosition {
    double ost_v = 0, ost_r = 0;  // balances in the account's currency and in roubles
    double val_poz = 0;           // the size
    PositionKind kind = PositionKind::None;
    std::string poz;  // the kind's text, Windows-1251
};

CurrencyPosition currency_position(const dict::SbyRecord& account, const Rates& rates);

}  // namespace fb::reports
