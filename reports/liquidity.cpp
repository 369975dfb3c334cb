/*
 * Computes the three liquidity ratios from the accounts plan. plan_liquidity_sums fetches account
 * "1" by key for the capital, then walks every SBY record through LiquiditySums::add.
 * liquidity_ratios divides the sums and gives 0 wherever a divisor does not exceed the threshold.
 * Both reads go through the thread's shared SBY record buffer, which the file manager fills.
 */
#include "reports/liquidity.h"

#include "dictionary/account_balance.h"
#include "dictionary/fixed_text.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"

namespace fb::reports {
namespace {

// What a divisor must exceed for its ratio to be computed.
constexpr double kSmallestDivisor = 0.0000001;

double ratio(double dividend, double divisor) {
    // The test is strictly greater, so a divisor of exactly 0.0000001, zero or a negative sum
    // gives 0 instead of a huge or sign-flipped ratio.
    return divisor > kSmallestDivisor ? dividend / divisor : 0;
}

// SBY:PRI, trailing blanks aside, is this one letter.
bool is_type(const dict::SbyRecord& account, char letter) {
    const std::string_view type = dict::trim_right(account.PRI());
    // Exactly one letter after trimming, so a blank or longer type matches neither kind.
    return type.size() == 1 && type.front() == letter;
}

}  // namespace

void LiquiditySums::add(const dict::SbyRecord& account) {
    // Liquidity class 1 marks instant assets on the active side and demand liabilities on the
    // passive side.
    const bool instant = account.R_LONG1() == 1;
    if (is_type(account, dict::kActiveType)) {
        // Active balances are debit minus credit and passive ones the reverse, so a normal balance
        // is positive on either side.
        const double balance = account.DEBR() - account.KRER();
        all_assets += balance;
        if (instant) instant_assets += balance;
    } else if (is_type(account, dict::kPassiveType)) {
        const double balance = account.KRER() - account.DEBR();
        all_liabilities += balance;
        if (instant) demand_liabilities += balance;
    }
}

LiquidityRatios liquidity_ratios(const LiquiditySums& s) {
    return LiquidityRatios{.N_LAM1 = ratio(s.instant_assets, s.demand_liabilities),
                           .N_LAT = ratio(s.instant_assets, s.all_assets),
                           .N_LOT = ratio(s.capital, s.all_liabilities)};
}

LiquiditySums plan_liquidity_sums() {
    LiquiditySums sums;
    dict::SbyRecord& account = dict::thread_records().SBY;
    dict::FileManager& sby = dict::file_manager(dict::FileId::SBY);
    // NOM is set in a cleared buffer before the KEY2 fetch. The capital is read from the buffer
    // only when the fetch succeeds, so it stays 0 when there is no account "1".
    account.clear();
    account.set_NOM("1");
    if (sby.fetch(dict::key_number(dict::keys::SBY::KEY2)))
        sums.capital = account.KRER() - account.DEBR();
    // Cleared again before the walk; first_record and next refill the buffer for each account, and
    // add reads it.
    account.clear();
    for (bool ok = sby.first_record(); ok; ok = sby.next())
        sums.add(account);
    return sums;
}

}  // namespace fb::reports
