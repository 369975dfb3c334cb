/*
 * Tests LiquiditySums and liquidity_ratios. A table of plans is each written to a fresh DataFolder
 * with SBY opened through FileUse, and the five sums and three ratios read in file order are
 * checked against it. A second test checks the divisor threshold directly on hand-built sums.
 */
#include "reports/liquidity.h"

#include "dictionary/file_use.h"
#include "reports/positions_fixture.h"

namespace fb::reports {
namespace {

TEST(Liquidity, SumsAndRatiosOverThePlanInFileOrder) {
    // In the first case the passive account 1 counts twice: its capital is 5000 - 1000 = 4000, and
    // all liabilities are 1000 + 4000 = 5000. When account 1 is active, its capital is 1000 - 300
    // = 700, it adds -700 to instant and all assets, and N_LAM1 = -700/1400 = -0.5.
    struct Case {
        const char* what;
        std::vector<PlanAccount> plan;
        LiquiditySums sums;
        LiquidityRatios ratios;
    } cases[] = {
        {"instant 500 of 2000 assets, account 1 passive",
         {{.nom = "2", .cls = 1, .debr = 700, .krer = 200},
          {.nom = "3", .cls = 2, .debr = 1500},
          {.nom = "4", .type = "П", .cls = 1, .krer = 1000},
          {.nom = "1", .type = "П", .cls = 3, .debr = 1000, .krer = 5000}},
         {.capital = 4000,
          .instant_assets = 500,
          .all_assets = 2000,
          .all_liabilities = 5000,
          .demand_liabilities = 1000},
         {.N_LAM1 = 0.5, .N_LAT = 0.25, .N_LOT = 0.8}},
        {"no passive account of class 1",
         {{.nom = "2", .cls = 1, .debr = 500}, {.nom = "1", .type = "П", .cls = 2, .krer = 1000}},
         {.capital = 1000, .instant_assets = 500, .all_assets = 500, .all_liabilities = 1000},
         {.N_LAM1 = 0, .N_LAT = 1, .N_LOT = 1}},
        {"all liabilities negative, no account 1",
         {{.nom = "2", .cls = 1, .debr = 500},
          {.nom = "5", .type = "П", .cls = 1, .debr = 900, .krer = 100}},
         {.instant_assets = 500,
          .all_assets = 500,
          .all_liabilities = -800,
          .demand_liabilities = -800},
         {.N_LAM1 = 0, .N_LAT = 1, .N_LOT = 0}},
        {"account 1 active: capital all the same, an asset and no liability",
         {{.nom = "1", .cls = 1, .debr = 300, .krer = 1000},
          {.nom = "2", .cls = 2, .debr = 2700},
          {.nom = "3", .type = "П", .cls = 1, .krer = 1400}},
         {.capital = 700,
          .instant_assets = -700,
          .all_assets = 2000,
          .all_liabilities = 1400,
          .demand_liabilities = 1400},
         {.N_LAM1 = -0.5, .N_LAT = -0.35, .N_LOT = 0.5}},
        {"accounts without a number count; one of neither type counts nowhere",
         {{.nom = "", .cls = 1, .debr = 100},
          {.nom = "7", .type = "Х", .cls = 1, .debr = 900, .krer = 50}},
         {.instant_assets = 100, .all_assets = 100},
         {.N_LAT = 1}},
        {"an empty plan", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder and the FileUse last one iteration; FileUse opens SBY for the thread, as
        // plan_liquidity_sums requires.
        ui::DataFolder folder;
        for (const PlanAccount& a : c.plan)
            ui::test_data::add_account(folder, a);
        dict::FileUse sby(dict::FileId::SBY);
        const LiquiditySums s = plan_liquidity_sums();
        EXPECT_NEAR(s.capital, c.sums.capital, 1e-9);
        EXPECT_NEAR(s.instant_assets, c.sums.instant_assets, 1e-9);
        EXPECT_NEAR(s.all_assets, c.sums.all_assets, 1e-9);
        EXPECT_NEAR(s.all_liabilities, c.sums.all_liabilities, 1e-9);
        EXPECT_NEAR(s.demand_liabilities, c.sums.demand_liabilities, 1e-9);
        const LiquidityRatios r = liquidity_ratios(s);
        EXPECT_NEAR(r.N_LAM1, c.ratios.N_LAM1, 1e-9);
        EXPECT_NEAR(r.N_LAT, c.ratios.N_LAT, 1e-9);
        EXPECT_NEAR(r.N_LOT, c.ratios.N_LOT, 1e-9);
    }
}

TEST(Liquidity, ARatioNeedsItsDivisorAboveTheThreshold) {
    const struct {
        double divisor, ratio;
    } cases[] = {{0.00000011, 1 / 0.00000011}, {0.0000001, 0}, {0, 0}, {-5, 0}, {4, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.divisor);
        // Every numerator is 1 and every divisor the same, so all three ratios must equal the
        // case's value.
        const LiquidityRatios r = liquidity_ratios(LiquiditySums{.capital = 1,
                                                                 .instant_assets = 1,
                                                                 .all_assets = c.divisor,
                                                                 .all_liabilities = c.divisor,
                                                                 .demand_liabilities = c.divisor});
        EXPECT_NEAR(r.N_LAM1, c.ratio, 1e-3);
        EXPECT_NEAR(r.N_LAT, c.ratio, 1e-3);
        EXPECT_NEAR(r.N_LOT, c.ratio, 1e-3);
    }
}

}  // namespace
}  // namespace fb::reports
