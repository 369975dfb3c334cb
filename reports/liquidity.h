// The family liquidity indicators from the rouble balances of the accounts
// plan (SBY:DEBR, SBY:KRER), with no dates, rates or operations.
//
// Sums over the plan:
//   capital             the account numbered "1": SBY:KRER - SBY:DEBR, whatever its type
//   instant assets      active accounts of liquidity class 1 (SBY:R_LONG1): DEBR - KRER
//   all assets          active accounts: DEBR - KRER
//   all liabilities     passive accounts: KRER - DEBR
//   demand liabilities  passive accounts of class 1: KRER - DEBR
// An account adds to every sum it qualifies for (a passive account "1" is
// capital and a liability too); one of neither type adds to none.
//
// Ratios, each 0 (shown blank) unless its divisor is above 0.0000001:
//   N_LAM1 = instant assets / demand liabilities   (instant liquidity)
//   N_LAT  = instant assets / all assets           (current liquidity)
//   N_LOT  = capital / all liabilities             (real liquidity)
//
//   LiquiditySums s = plan_liquidity_sums();   // walks the thread's SBY file
//   LiquidityRatios r = liquidity_ratios(s);
#pragma once

#include "dictionary/records.h"

namespace fb::reports {

struct LiquiditySums {
    double capital = 0;
    double instant_assets = 0, all_assets = 0;
    double all_liabilities = 0, demand_liabilities = 0;

    // Adds one account of the plan to the asset and liability sums (not to
    // the capital, which is taken once from account "1").
    void add(const dict::SbyRecord& account);
};

struct LiquidityRatios {
    double N_LAM1 = 0, N_LAT = 0, N_LOT = 0;
};

LiquidityRatios liquidity_ratios(const LiquiditySums& sums);

// The capital of account "1" (0 when the plan has none), then every account
// in file order, read into the calling thread's SBY buffer through its file
// manager (a window of the thread has opened SBY). The buffer is cleared
// first and holds the last account read afterwards.
LiquiditySums plan_liquidity_sums();

}  // namespace fb::reports
