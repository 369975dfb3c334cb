// The request window and the statement through the Qt renderer (offscreen),
// over operations posted by the program: what a person sees (the request
// filled in with the accounts' names, the statement's rows, totals and
// balances, the names on its second tab; no caption or value cut off, no two
// controls over each other), with screenshots in screenshots/ under the
// build folder.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>

#include "dictionary/error_reporter.h"
#include "reports/statement_fixture.h"
#include "reports/wip_tab.h"
#include "ui/data_folder.h"
#include "ui/qt/qt_test_support.h"
#include "ui/text.h"

namespace fb::reports {
namespace {

using uiqt::test_support::click;
using uiqt::test_support::label;
using uiqt::test_support::settle;

// SetUp registers the statement windows, adds the plan and four operations on 9, 10, 15 and 20
// March 2025; the request typed later picks which of them the statement lists.
class StatementRender : public uiqt::test_support::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        register_statement_windows();
        add_statement_plan(data_);
        // This 9 March operation falls before the period typed later (from 10 March), so it counts
        // only in account 10's opening balance of 50,000.00.
        add_operation(data_, {.date = day(2025, 3, 9), .deb = "10", .kre = "20", .summa_v = 50000});
        add_operation(data_, {.date = day(2025, 3, 10),
                              .deb = "20",
                              .kre = "10",
                              .summa_v = 12500,
                              .name = "Погашение кредита за март",
                              .document = "П-117"});
        add_operation(data_, {.date = day(2025, 3, 15),
                              .deb = "10",
                              .kre = "30",
                              .val = "USD",
                              .summa_v = 100,
                              .kurs = 91.25,
                              .name = "Продажа долларов",
                              .document = "В-3"});
        // This large credit drives account 10 negative: 50,000 − 12,500 + 9,125 − 1,234,567.89 =
        // −1,187,942.89, the closing balance checked later. It also tests that a seven-digit sum
        // fits its field.
        add_operation(data_, {.date = day(2025, 3, 20),
                              .deb = "40",
                              .kre = "10",
                              .summa_v = 1234567.89,
                              .name = "Пополнение карты"});
    }
    void TearDown() override {
        RenderTest::TearDown();
        ui::unregister_procedure(kWipFormProcedure);
        ui::unregister_procedure(kWipTabProcedure);
    }

    // Types into an entry as a person does: the text, then leaving it.
    static void type(QWidget* w, const char* use, const char* text) {
        // A missing entry stops this helper only; the caller goes on.
        auto* e = w->findChild<QLineEdit*>(QString::fromUtf8(use));
        ASSERT_NE(e, nullptr) << use;
        e->setText(QString::fromUtf8(text));
        // setText alone neither marks the entry as edited nor emits editingFinished, so both are
        // done by hand to make the window react as it does when a person leaves the field.
        e->setModified(true);
        emit e->editingFinished();
        // Lets queued events run so that the window's reaction to the edit is visible before the
        // next step.
        settle();
    }

    // No visible caption, value or button is cut off, and no two visible
    // controls overlap (apart from one inside the other).
    static void expect_readable(uiqt::WindowWidget* w) {
        // Each control is kept with its rectangle in window coordinates, so that controls from
        // different parents can be compared.
        struct Placed {
            QString name;
            QRect at;
            QWidget* widget;
        };
        std::vector<Placed> placed;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // Only visible controls whose object name starts with '?' are checked.
            if (!c->isVisible() || !c->objectName().startsWith('?')) continue;
            if (qobject_cast<QTabWidget*>(c)) continue;
            placed.push_back({c->objectName(), QRect(c->mapTo(w, QPoint(0, 0)), c->size()), c});
            // Labels with blank text are not checked for width.
            if (auto* l = qobject_cast<QLabel*>(c); l && !l->text().trimmed().isEmpty()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << c->objectName().toStdString();
            }
            if (auto* b = qobject_cast<QPushButton*>(c)) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << c->objectName().toStdString();
            }
        }
        // Every pair of placed controls is compared once.
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t k = i + 1; k < placed.size(); ++k) {
                const Placed& a = placed[i];
                const Placed& b = placed[k];
                // A control lying inside another is expected to overlap it, so such pairs are
                // skipped.
                if (a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget)) continue;
                EXPECT_FALSE(a.at.intersects(b.at))
                    << a.name.toStdString() << " / " << b.name.toStdString();
            }
    }

    ui::DataFolder data_;
};

TEST_F(StatementRender, TheRequestAndTheStatementOfAnAccount) {
    uiqt::WindowWidget* form = show(kWipFormProcedure);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Различные отчеты(выписки по счетам)"));
    type(form, "?DATA1", "10.03.2025");
    type(form, "?DATA2", "20.03.2025");
    // K_SBYD is the account typed into the request; K_SBYK is left empty.
    type(form, "?K_SBYD", "10");
    type(form, "?K_SBYK", "");
    type(form, "?K_USD", "91.25");
    // After leaving the account entry the request shows that account's name.
    EXPECT_EQ(label(form, "?NAME_SH").trimmed(), QString::fromUtf8("Касса"));
    expect_readable(form);
    screenshot(form, "wip_form.png");

    // Pressing the button opens the statement window, which widget_of looks up by procedure name.
    click(form, "?Statement");
    uiqt::WindowWidget* w = widget_of(kWipTabProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Выписка по счету"));
    auto* table = w->findChild<QTableWidget*>("?Browse:1");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 11);
    // Three rows: the operations of 10, 15 and 20 March. The 9 March one lies before DATA1.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(10)->text(), QString::fromUtf8("Обор-кредит(руб)"));
    EXPECT_EQ(table->item(0, 0)->text().trimmed(), QString::fromUtf8("П-117"));
    // The second row's rouble sum is 100 USD × 91.25 = 9,125.00.
    EXPECT_EQ(table->item(1, 8)->text().trimmed(), QString::fromUtf8("9125.00"));
    EXPECT_EQ(label(w, "?N_SHE").trimmed(), QString::fromUtf8("Касса"));
    EXPECT_EQ(label(w, "?VX_OST").trimmed(), QString::fromUtf8("50,000.00"));
    EXPECT_EQ(label(w, "?ISX_RUB").trimmed(), QString::fromUtf8("-1,187,942.89"));
    expect_readable(w);
    screenshot(w, "wip_tab.png");

    // The second tab: the names behind the highlighted operation.
    auto* tabs = w->findChild<QTabWidget*>("?CurrentTab");
    ASSERT_NE(tabs, nullptr);
    // Switching to the second tab hides the table and shows the names of the highlighted
    // operation.
    tabs->setCurrentIndex(1);
    settle();
    EXPECT_FALSE(table->isVisible());
    auto* debit = w->findChild<QTextBrowser*>("?n_deb");
    ASSERT_NE(debit, nullptr);
    EXPECT_TRUE(debit->isVisible());
    // The highlighted row is the first, the 10 March operation debiting account 20, and that
    // account's name appears here.
    EXPECT_EQ(debit->toPlainText(), QString::fromUtf8("Кредит банка"));
    expect_readable(w);
    screenshot(w, "wip_tab_names.png");
}

}  // namespace
}  // namespace fb::reports
