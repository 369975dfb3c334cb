// The operations journal through the Qt renderer (offscreen), over real data
// files and with the program's artwork: what a person sees (the rows with a
// check mark for each posted operation and a minus for the others, the
// filters and search variants, the boxes under the list, the clock in the
// status bar, buttons that do not overlap), with a screenshot in
// screenshots/ under the build folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBrowser>

#include "dictionary/day_number.h"
#include "journal/jop_tab1.h"
#include "platform/clock.h"
#include "ui/data_folder.h"
#include "ui/data_folder_records.h"
#include "ui/procedure.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"

namespace fb::journal {
namespace {

namespace data = ui::test_data;

// Each test gets a fresh data folder, a clock stopped at one fixed moment, and the journal
// procedure registered after the Qt setup; TearDown removes that registration again, so the next
// test registers from nothing.
class JopTab1Render : public uiqt::test_support::RenderTest {
  protected:
    // Members are built in declaration order, so clock_ exists before scoped_ takes it; 14:07:30
    // on 5 March 2026 is the moment the status bar check expects.
    JopTab1Render() : clock_({2026, 3, 5, 14, 7, 30, 0}), scoped_(clock_) {}
    void SetUp() override {
        RenderTest::SetUp();
        // An empty path means the folder could not be made; the assertion stops SetUp before any
        // data is written.
        ASSERT_FALSE(folder_.path().empty());
        register_journal_list();
    }
    void TearDown() override {
        RenderTest::TearDown();
        ui::unregister_procedure(kJopTab1Procedure);
    }

    // Dates every operation in March 2026 on the given day; if day_number yields no value, the
    // stored date is 0. posted is passed on as the operation's posted mark.
    void add_op(int day, std::int16_t k_op, const char* deb, const char* kre, const char* val,
                double summa_v, double kurs, std::int32_t k_str, const char* name,
                std::int32_t posted) {
        data::add_operation(folder_, {.date = dict::day_number(2026, 3, day).value_or(0),
                                      .k_op = k_op,
                                      .deb = deb,
                                      .kre = kre,
                                      .val = val,
                                      .summa_v = summa_v,
                                      .kurs = kurs,
                                      .k_str = k_str,
                                      .name = name,
                                      .posted = posted});
    }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
    ui::DataFolder folder_;
};

// Draws the icon at 16 by 16 and brings it to one pixel format, so two icons compare equal only
// when their pixels match.
QImage icon_image(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(JopTab1Render, RowsWithTheirPostedMarksFiltersBoxesAndTheClock) {
    data::add_account(folder_, {.nom = "10", .name = "Касса"});
    data::add_account(folder_, {.nom = "30", .name = "Расходы на жизнь"});
    data::add_participant(folder_, "Иванов Пётр");
    data::add_counterparty(folder_, "Рынок");
    data::add_group(folder_, "Продукты");
    data::add_goods(folder_, "Хлеб");
    // Days 1, 2, 3 and 5 with posted marks 1, 0, 1, 0; the checks below find them in that order as
    // rows 0 to 3.
    add_op(1, 2, "30", "10", "RUR", 150.5, 1, 1, "Хлеб к обеду", 1);
    add_op(2, 1, "10", "30", "RUR", 52000, 1, 1, "Зарплата за февраль", 0);
    add_op(3, 2, "30", "10", "USD", 100, 91.25, 1, "Покупка долларов", 1);
    add_op(5, 2, "30", "10", "RUR", 1234567.89, 1, 2, "Ремонт кухни", 0);

    uiqt::WindowWidget* w = show(kJopTab1Procedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Журнал операций"));
    auto* table = w->findChild<QTableWidget*>("?Browse:1");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 10);
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QString::fromUtf8("Пров."));
    // 1234567.89 shows with two decimals and no grouping; the rate 91.25 of row 2 shows with six.
    EXPECT_EQ(table->item(3, 7)->text(), QString::fromUtf8("1234567.89"));
    EXPECT_EQ(table->item(2, 8)->text(), QString::fromUtf8("91.250000"));

    // A check mark for each posted operation, a minus for the others; both are drawings.
    const QImage check = icon_image(QIcon(":/art/check1.png"));
    const QImage minus = icon_image(QIcon(":/art/iminus.png"));
    ASSERT_FALSE(check.isNull());
    ASSERT_FALSE(minus.isNull());
    // If both drawings were equal, the per-row comparison could not tell posted rows from the
    // others.
    ASSERT_NE(check, minus);
    const bool posted[] = {true, false, true, false};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const QIcon icon = table->item(r, 0)->icon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon_image(icon), posted[r] ? check : minus);
        // The mark is the icon alone; the cell carries no text.
        EXPECT_TRUE(table->item(r, 0)->text().isEmpty());
    }

    // findChildren returns hidden widgets too, so only the visible ones are counted.
    int boxes = 0, radios = 0;
    for (QCheckBox* b : w->findChildren<QCheckBox*>())
        boxes += b->isVisible();
    for (QRadioButton* b : w->findChildren<QRadioButton*>())
        radios += b->isVisible();
    EXPECT_EQ(boxes, 4);
    EXPECT_EQ(radios, 4);
    auto* debit = w->findChild<QTextBrowser*>("?N_DEB");
    ASSERT_NE(debit, nullptr);
    // Account "30" is the debit of rows 0, 2 and 3, and the box shows its name, not its number.
    EXPECT_EQ(debit->toPlainText(), QString::fromUtf8("Расходы на жизнь"));

    QStringList status;
    // Every label in the status bar is collected; on a failure the joined list shows what was
    // there instead.
    for (QLabel* l : w->statusBar()->findChildren<QLabel*>())
        status << l->text();
    // Both values come from the stopped clock, not from the real time.
    EXPECT_TRUE(status.contains(QString::fromUtf8("Четверг, Март 5, 2026")))
        << status.join('|').toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("14:07:30"))) << status.join('|').toStdString();

    uiqt::test_support::expect_buttons_apart(w);

    // The width check guards against an empty or collapsed capture.
    const QImage shot = screenshot(w, "jop_tab1.png");
    EXPECT_GT(shot.width(), 600);
}

}  // namespace
}  // namespace fb::journal
