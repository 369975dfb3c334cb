// The balance request and the turnover-balance sheet through the Qt renderer
// (offscreen), over real data files: what a person sees (the sheet's header,
// its rows, the "АКТИВ:" and "ПАССИВ:" totals each under its column on the
// right, the account's name, buttons that do not overlap), with screenshots
// in screenshots/ under the build folder.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>

#include "dictionary/day_number.h"
#include "dictionary/globals.h"
#include "reports/balance_rebuild.h"
#include "reports/balance_sheet.h"
#include "ui/data_folder.h"
#include "ui/data_folder_records.h"
#include "ui/procedure.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"

namespace fb::reports {
namespace {

using uiqt::test_support::expect_buttons_apart;

// Arguments are day, month, year, the reverse of day_number's order; an invalid date becomes 0
// through value_or.
std::int32_t day(int d, int m, int y) {
    return dict::day_number(y, m, d).value_or(0);
}

// Each test gets a fresh data folder with both balance windows registered; TearDown unregisters
// them so the next test can register them again.
class BalanceSheetRender : public uiqt::test_support::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_FALSE(folder_.path().empty());
        register_balance_sheet();
    }
    void TearDown() override {
        RenderTest::TearDown();
        ui::unregister_procedure(kBalMenProcedure);
        ui::unregister_procedure(kBalTabProcedure);
    }

    // The account gets no opening balances; its figures come only from the operations added after
    // it.
    void account(const char* nom, const char* type, const char* val, const char* name) {
        ui::test_data::add_account(folder_, {.nom = nom, .type = type, .name = name, .val = val});
    }
    // A posted operation, stored as posting leaves it (the sheet reads only the posted mark).
    void operation(std::int32_t date, const char* deb, const char* kre, double amount,
                   const char* val = "RUR", double rate = 1) {
        // posted is set to 1 because the sheet counts only operations carrying the posted mark.
        ui::test_data::add_operation(folder_, {.date = date,
                                               .deb = deb,
                                               .kre = kre,
                                               .val = val,
                                               .summa_v = amount,
                                               .kurs = rate,
                                               .posted = 1});
    }

    ui::DataFolder folder_;
};

TEST_F(BalanceSheetRender, TheSheetWithItsTotalsUnderTheirColumns) {
    account("10", "А", "RUR", "Касса");
    account("51", "А", "RUR", "Расчетный счет в банке");
    account("52", "А", "USD", "Валютный счет");
    account("80", "П", "RUR", "Капитал семьи");
    account("66", "П", "RUR", "Кредит на ремонт");
    account("90", "А", "RUR", "Расходы на жизнь");
    operation(day(5, 1, 2026), "51", "80", 250000);
    operation(day(9, 1, 2026), "10", "51", 30000);
    operation(day(3, 2, 2026), "52", "51", 1000, "USD", 91.25);
    operation(day(7, 2, 2026), "90", "10", 12345.67);
    operation(day(12, 2, 2026), "51", "66", 150000);
    operation(day(20, 2, 2026), "90", "51", 98765.43);
    operation(day(2, 3, 2026), "90", "10", 5000);  // after the end
    // DATA1 and DATA2 bound the period, and the balance is rebuilt for that period before the
    // sheet is opened, so the 2 March operation lies outside it.
    dict::globals().DATA1 = day(1, 2, 2026);
    dict::globals().DATA2 = day(28, 2, 2026);
    ASSERT_TRUE(rebuild_balance({dict::globals().DATA1, dict::globals().DATA2}));

    // show() returns null when the procedure opened no window, which the next assertion catches.
    uiqt::WindowWidget* w = show(kBalTabProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Оборотно-сальдовая ведомость(баланс) "));
    auto* table = w->findChild<QTableWidget*>("?Browse:1");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 14);
    // One row for each of the six accounts; row 0 is account 10, and the last row is a liability.
    ASSERT_EQ(table->rowCount(), 6);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("10"));
    EXPECT_EQ(table->item(5, 0)->text(), QString::fromUtf8("П"));
    // The period start is shown as day/two-digit month/year.
    EXPECT_EQ(w->findChild<QLabel*>("?DATA1")->text(), QStringLiteral("1/02/2026"));
    auto* name = w->findChild<QTextBrowser*>("?N_DEB");
    ASSERT_NE(name, nullptr);
    // The name field shows the account of the highlighted first row, account 10.
    EXPECT_EQ(name->toPlainText(), QString::fromUtf8("Касса"));

    // Each total sits under its column, its text on the right as the column's.
    const struct {
        // The name of the total's label, paired with the index of the table column it must sit
        // under.
        const char* use;
        int column;
    } totals[] = {{"?OST_VT", 2}, {"?OB_DEBRT", 6}, {"?OST_IET", 13}, {"?OST_ITK", 11}};
    for (const auto& t : totals) {
        SCOPED_TRACE(t.use);
        auto* label = w->findChild<QLabel*>(t.use);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        // Both edges are mapped into window coordinates so that the label and the header section
        // can be compared; 3 pixels of difference are tolerated.
        const int left =
            table->mapTo(w, QPoint(table->horizontalHeader()->sectionPosition(t.column), 0)).x();
        const int width = table->horizontalHeader()->sectionSize(t.column);
        const int x = label->mapTo(w, QPoint(0, 0)).x();
        EXPECT_NEAR(x, left, 3);
        EXPECT_NEAR(label->width(), width, 3);
        // Subtracting 1 lets the label start on the very pixel row where the table ends, but no
        // higher.
        EXPECT_GT(label->mapTo(w, QPoint(0, 0)).y(),
                  table->mapTo(w, QPoint(0, table->height())).y() - 1);
    }
    EXPECT_FALSE(w->findChild<QLabel*>("?OST_VT")->text().isEmpty());
    expect_buttons_apart(w);
    // The image lands in screenshots/; the width check only shows that a full-size window, wide
    // enough for 14 columns, was captured.
    const QImage shot = screenshot(w, "bal_tab.png");
    EXPECT_GT(shot.width(), 1000);
}

TEST_F(BalanceSheetRender, TheRequest) {
    uiqt::WindowWidget* w = show(kBalMenProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Балансы, отчеты"));
    // The request window keeps its OK button hidden.
    EXPECT_TRUE(w->findChild<QPushButton*>("?OK")->isHidden());
    expect_buttons_apart(w);
    screenshot(w, "bal_men.png");
}

}  // namespace
}  // namespace fb::reports
