/*
 * Drives the liquidity window through the positions fixture's driver. It opens the procedure and
 * reads the three results by use name. It checks the labels, formula captions, top-to-bottom
 * order, button visibility, blanks for nonpositive divisors, each field's picture, and
 * recomputation at refresh.
 */
#include "reports/lik_form.h"

#include "reports/positions_fixture.h"

namespace fb::reports {
namespace {

// open() calls the procedure and asserts it became the current one; results() reads the displayed
// texts in N_LAM1, N_LAT, N_LOT order.
class LikForm : public PositionsTest {
  protected:
    void open() {
        ASSERT_EQ(driver_.call(kLikFormProcedure), "");
        ASSERT_EQ(procedure(), kLikFormProcedure);
    }
    std::vector<std::string> results() {
        return {driver_.text("?N_LAM1"), driver_.text("?N_LAT"), driver_.text("?N_LOT")};
    }
};

TEST_F(LikForm, ShowsTheThreeRatiosUnderTheirLabelsOverTheirFormulas) {
    add_account({.nom = "2", .name = "Наличные", .cls = 1, .debr = 700, .krer = 200});
    add_account({.nom = "3", .name = "Квартира", .cls = 3, .debr = 1500});
    add_account({.nom = "4", .type = "П", .name = "Долг другу", .cls = 1, .krer = 1000});
    add_account({.nom = "1", .type = "П", .name = "Капитал", .cls = 3, .krer = 4000});
    open();
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Показатели ликвидности семьи");
    // Instant assets 700 - 200 = 500, all assets 500 + 1500 = 2000, demand liabilities 1000,
    // capital 4000 and all liabilities 1000 + 4000 = 5000 give 500/1000, 500/2000 and 4000/5000.
    EXPECT_EQ(results(), (std::vector<std::string>{"0.5000", "0.2500", "0.8000"}));
    // Each result under its label, each formula on a line of its own under
    // its result, in this order down the window.
    const char* lines[] = {
        "?N_LAM1:Prompt",
        "?N_LAM1",
        "(Сумма активов с мгновенной ликвидностью/обязательства до востребования)",
        "?N_LAT:Prompt",
        "?N_LAT",
        "(Сумма  активов с мгновенной ликвидностью/сумма всех активов)",
        "?N_LOT:Prompt",
        "?N_LOT",
        "(Капитал семьи/сумма всех пассивов-валюта баланса)",
    };
    EXPECT_EQ(driver_.text("?N_LAM1:Prompt"), "Показатель мгновенной ликвидности:");
    EXPECT_EQ(driver_.text("?N_LAT:Prompt"), "Показатель текущей ликвидности:");
    EXPECT_EQ(driver_.text("?N_LOT:Prompt"), "Показатель реальной ликвидности:");
    // y holds the top of the last row checked; starting at -1 lets the first line pass.
    int y = -1;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const ui::ControlView* c = driver_.find(lines[i]);
        ASSERT_NE(c, nullptr) << lines[i];
        EXPECT_TRUE(driver_.visible(lines[i])) << lines[i];
        // A label and its result share a row.
        if (i % 3 != 1) {
            // Rows must move strictly down the window, one per label, formula or following label.
            EXPECT_GT(c->at.y, y) << lines[i];
            y = c->at.y;
        }
    }
    EXPECT_FALSE(driver_.visible("&OK"));
    EXPECT_TRUE(driver_.visible("&Закрыть"));
    EXPECT_TRUE(driver_.visible("&Help"));
    expect_no_buttons_overlap();
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(procedure(), "");
}

TEST_F(LikForm, BlanksWhereADivisorIsNotPositiveAndEachPictureItsOwn) {
    // In the large case, account 1 is active, so its -5000 cancels asset 5000 and leaves all
    // assets at 2 and N_LAT 5000/2 = 2500. Capital 5000 over liabilities -2 + 4 = 2 gives N_LOT
    // 2500, and demand liabilities of -2 leave N_LAM1 blank.
    struct Case {
        const char* what;
        std::vector<PlanAccount> plan;
        std::vector<std::string> shown;  // N_LAM1, N_LAT, N_LOT
    } cases[] = {
        {"an empty plan", {}, {"", "", ""}},
        {"no passive class 1: N_LAM1 blank",
         {{.nom = "2", .cls = 1, .debr = 500}, {.nom = "1", .type = "П", .cls = 2, .krer = 2000}},
         {"", "1.0000", "1.0000"}},
        {"all liabilities negative: N_LOT blank",
         {{.nom = "2", .cls = 1, .debr = 500},
          {.nom = "1", .type = "П", .cls = 2, .debr = 900, .krer = 100}},
         {"", "1.0000", ""}},
        // Thousands separated in N_LAT only ("n-19.4b"), not in the others ("n-_19.4b").
        {"large ratios",
         {{.nom = "2", .cls = 1, .debr = 5000},
          {.nom = "3", .cls = 2, .debr = 2},
          {.nom = "1", .cls = 2, .krer = 5000},
          {.nom = "4", .type = "П", .cls = 1, .debr = 2},
          {.nom = "5", .type = "П", .cls = 2, .krer = 4}},
         {"", "2,500.0000", "2500.0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder lives for one iteration, so each case's plan stands alone, and the window is
        // closed before the next case opens it.
        ui::DataFolder folder;
        for (const PlanAccount& a : c.plan)
            ui::test_data::add_account(folder, a);
        open();
        EXPECT_EQ(results(), c.shown);
        ASSERT_EQ(driver_.press("&Закрыть"), "");
    }
}

TEST_F(LikForm, RecomputedAtEveryRefresh) {
    add_account({.nom = "2", .cls = 1, .debr = 500});
    add_account({.nom = "3", .cls = 2, .debr = 1500});
    open();
    // Assets only: N_LAT 500/2000 is the only ratio with a positive divisor.
    EXPECT_EQ(results(), (std::vector<std::string>{"", "0.2500", ""}));
    // Another window (or copy of the program) changes the plan meanwhile.
    add_account({.nom = "4", .type = "П", .cls = 1, .krer = 250});
    add_account({.nom = "1", .type = "П", .cls = 3, .krer = 1000});
    // The plan has changed, but the window keeps the old values until it refreshes.
    EXPECT_EQ(results(), (std::vector<std::string>{"", "0.2500", ""}));
    refresh_by_help();
    // Demand liabilities 250 give 500/250 = 2, and capital 1000 over liabilities 250 + 1000 gives
    // 0.8.
    EXPECT_EQ(results(), (std::vector<std::string>{"2.0000", "0.2500", "0.8000"}));
}

}  // namespace
}  // namespace fb::reports
