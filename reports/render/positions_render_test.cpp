// The open currency positions and the family liquidity indicators through the
// Qt renderer (offscreen), over real data files: the rows with their sizes
// right-aligned (decimal points in one column), the kinds as written, the
// three ratios over their formulas, buttons that do not overlap; screenshots
// in screenshots/ under the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <string>

#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "reports/positions_and_liquidity.h"
#include "ui/data_folder.h"
#include "ui/data_folder_records.h"
#include "ui/procedure.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/text.h"

namespace fb::reports {
namespace {

using uiqt::test_support::expect_buttons_apart;
using uiqt::test_support::label;
using uiqt::test_support::wait_for;

// Eight plan accounts are added in SetUp, before any window opens. The last four numbers of each
// act as currency debit, currency credit, rouble debit and rouble credit, as the row comments bear
// out: account 20 holds 1500 − 500 = 1000 USD against 92000 − 30000 = 62000 roubles.
class PositionsRender : public uiqt::test_support::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Stops the test when the data folder has no path, before any account is written.
        ASSERT_FALSE(folder_.path().empty());
        register_positions_and_liquidity();
        const ui::test_data::PlanAccount plan[] = {
            {"1", "П", "Капитал семьи", "RUR", 3, 0, 0, 0, 250000},
            {"10", "А", "Фунты в банке", "GBP", 1, 100, 0, 11500, 0},
            {"20", "А", "Доллары дома", "USD", 1, 1500, 500, 92000, 30000},
            {"30", "А", "Наличные рубли", "RUR", 1, 45000, 0, 45000, 0},
            {"40", "А", "Квартира", "RUR", 3, 180000, 0, 180000, 0},
            {"50", "П", "Кредит на машину", "EUR", 2, 0, 1000, 0, 98000},
            {"60", "П", "Долг соседу", "RUR", 1, 0, 12000, 0, 12000},
            {"70", "А", "Франки", "CHF", 1, 20, 0, 1900, 0},
        };
        for (const ui::test_data::PlanAccount& a : plan)
            ui::test_data::add_account(folder_, a);
    }
    // Both procedures are unregistered after the base TearDown, so the next test's SetUp can
    // register them again.
    void TearDown() override {
        RenderTest::TearDown();
        ui::unregister_procedure(kPozTabProcedure);
        ui::unregister_procedure(kLikFormProcedure);
    }
    ui::DataFolder folder_;
};

TEST_F(PositionsRender, PositionsWithTheirSizesAlignedAndTheirKindsAsWritten) {
    dict::Globals& g = dict::globals();
    // EUR and JPY are left at 0, so the euro car loan is valued at nothing and its whole 98,000
    // roubles shows as a short position.
    g.K_USD = 91.5, g.K_EUR = 0, g.K_GBP = 115, g.K_JPY = 0, g.K_CHF = 98.25;
    // With REPORT_ERROR at 1 the window would close itself and no table would be found.
    g.REPORT_ERROR = 0;
    uiqt::WindowWidget* w = show(kPozTabProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Открытые валютные позиции"));
    auto* table = w->findChild<QTableWidget*>("?Browse:1");
    ASSERT_NE(table, nullptr);
    // Rows can arrive after the widget is shown, so the test waits until all eight are present
    // instead of reading at once.
    ASSERT_TRUE(wait_for([&] { return table->rowCount() == 8; }));
    ASSERT_EQ(table->columnCount(), 8);
    EXPECT_EQ(table->horizontalHeaderItem(6)->text(), QString::fromUtf8("Величина"));
    // Row indices follow the numbers as text, 1, 10, 20, …, 70. For example, account 70 holds 20
    // CHF × 98.25 = 1,965 against 1,900 roubles, which gives size 65 and "Длинная".
    const struct {
        int row;
        const char* number;
        const char* size;
        const char* kind;
    } rows[] = {
        {0, "000000001", "250,000.00", "Короткая"},  // capital: no currency balance
        {1, "000000010", "", "Нет поз."},            // 100 GBP at 115 = 11 500
        {2, "000000020", "29,500.00", "Длинная"},    // 1000 USD at 91.5 = 91 500 vs 62 000
        {5, "000000050", "98,000.00", "Короткая"},   // EUR left at 0
        {7, "000000070", "65.00", "Длинная"},        // 20 CHF at 98.25 = 1 965 vs 1 900
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        ASSERT_NE(table->item(r.row, 7), nullptr);
        EXPECT_EQ(table->item(r.row, 1)->text(), QString::fromUtf8(r.number));
        // An account with no position shows an empty size cell, not 0.00.
        EXPECT_EQ(table->item(r.row, 6)->text(), QString::fromUtf8(r.size));
        EXPECT_EQ(table->item(r.row, 7)->text(), QString::fromUtf8(r.kind));
        // Sizes right-aligned with two decimals: the points stand in one column.
        EXPECT_TRUE(table->item(r.row, 6)->textAlignment() & Qt::AlignRight);
        // The kind column is left-aligned, unlike the sums.
        EXPECT_FALSE(table->item(r.row, 7)->textAlignment() & Qt::AlignRight);
    }
    // Every row in sight.
    EXPECT_GE(table->viewport()->height(), table->rowViewportPosition(7) + table->rowHeight(7));
    expect_buttons_apart(w);
    // A hidden list action may be either absent from the widget tree or present but not visible;
    // either passes.
    for (const char* hidden : {"?Select", "?View", "?Insert", "?Change", "?Delete"}) {
        auto* b = w->findChild<QPushButton*>(hidden);
        EXPECT_TRUE(b == nullptr || !b->isVisible()) << hidden;
    }
    screenshot(w, "poz_tab.png");
}

TEST_F(PositionsRender, LiquidityRatiosOverTheirFormulas) {
    uiqt::WindowWidget* w = show(kLikFormProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Показатели ликвидности семьи"));
    // Instant assets 11 500 + 62 000 + 45 000 + 1 900 = 120 400 of 300 400;
    // demand liabilities 12 000; capital 250 000 of liabilities 360 000.
    EXPECT_EQ(label(w, "?N_LAM1"), QString::fromUtf8("10.0333"));
    EXPECT_EQ(label(w, "?N_LAT"), QString::fromUtf8("0.4008"));
    EXPECT_EQ(label(w, "?N_LOT"), QString::fromUtf8("0.6944"));
    const char* formulas[] = {
        "(Сумма активов с мгновенной ликвидностью/обязательства до востребования)",
        "(Сумма  активов с мгновенной ликвидностью/сумма всех активов)",
        "(Капитал семьи/сумма всех пассивов-валюта баланса)"};
    for (const char* f : formulas) {
        // A formula counts as shown only when a visible label carries exactly its text.
        bool shown = false;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(f) && l->isVisible()) {
                shown = true;
                // The whole text fits its label.
                EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << f;
            }
        EXPECT_TRUE(shown) << f;
    }
    // OK may be absent or hidden; either passes.
    auto* ok = w->findChild<QPushButton*>("?OK");
    EXPECT_TRUE(ok == nullptr || !ok->isVisible());
    expect_buttons_apart(w);
    screenshot(w, "lik_form.png");
}

}  // namespace
}  // namespace fb::reports
