// The operation form through the Qt renderer (offscreen), over real data
// files: an operation before and after posting as a person sees it (its
// accounts' names and balances, the verdict, the buttons of each state, no
// two visible controls over each other, no caption cut off), with
// screenshots in screenshots/ under the build folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "dictionary/file_use.h"
#include "dictionary/thread_records.h"
#include "journal/operation_form.h"
#include "ui/data_folder.h"
#include "ui/data_folder_records.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/request.h"
#include "ui/text.h"

namespace fb::journal {
namespace {

namespace data = ui::test_data;

// SetUp writes two accounts, one group with one goods item, a participant, a counterparty and one
// operation from "50" to "10"; it registers the form and a helper procedure "Updatejop_on_1" that
// opens the form on operation 1, the way the journal does for a row.
class OperationFormRender : public uiqt::test_support::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_FALSE(folder_.path().empty());
        // Account "10" carries 120000, which the form shows for the credit account as
        // "120,000.00".
        data::add_account(folder_,
                          {.nom = "50", .type = "А", .name = "Кошелек", .deb = 2500, .debr = 2500});
        data::add_account(folder_, {.nom = "10",
                                    .type = "П",
                                    .name = "Зарплата за декабрь",
                                    .kre = 120000,
                                    .krer = 120000});
        data::add_group(folder_, "Продукты");
        data::add_goods(folder_, "Хлеб ржаной", 1);
        data::add_participant(folder_, "Иванова Мария");
        data::add_counterparty(folder_, "Рынок на Садовой");
        // The only operation; the helper below fetches it by code 1.
        data::add_operation(folder_, {.date = 82500,
                                      .deb = "50",
                                      .kre = "10",
                                      .summa_v = 1234.5,
                                      .name = "Хлеб и молоко на неделю",
                                      .document = "Чек 0042"});
        register_operation_form();
        // The form on operation 1, as the journal hands its row over.
        ui::register_procedure("Updatejop_on_1", [](const std::string&) {
            // Opens the operations file for the lambda's scope, puts 1 into the key and reads by
            // it; when the read fails, the form is not run.
            dict::FileUse use(dict::FileId::JOP);
            dict::thread_records().JOP.set_KOD(1);
            if (use.file().fetch(0)) run_operation_form();
        });
    }
    void TearDown() override {
        RenderTest::TearDown();
        // Removes the form's name and the helper's, so the next SetUp registers both anew.
        for (const char* name : {"Updatejop", "Updatejop_on_1"})
            ui::unregister_procedure(name);
    }

    // The form on operation 1, shown.
    uiqt::WindowWidget* show_form() {
        // The request is set before start, so the form opens as a change of the record and takes
        // that title.
        ui::set_request(ui::Request::Change);
        ui::start("Updatejop_on_1");
        widget_ = widget_of("Updatejop");
        return widget_;
    }
    void click(const char* use) { uiqt::test_support::click(widget_, use); }
    // Captions are trimmed, so padding around a label's text does not fail a comparison.
    QString label(const char* use) { return uiqt::test_support::label(widget_, use).trimmed(); }
    bool button_shown(const char* use) {
        auto* b = widget_->findChild<QPushButton*>(QString::fromUtf8(use));
        // A button that does not exist counts as not shown.
        return b && b->isVisible();
    }

    // Every visible control of the form apart from the others (a radio sits
    // in its option's frame, and the tab's frame holds them all), and no
    // caption, value or button's text cut off.
    void expect_controls_apart() {
        // The desktop's view with the same id as the widget lists the form's controls with their
        // parents.
        ui::ViewPtr view;
        for (const ui::ViewPtr& v : ui::desktop().views())
            if (v->id == widget_->id()) view = v;
        ASSERT_TRUE(view);
        struct Placed {
            int id, parent;
            QString name;
            QRect at;
        };
        std::vector<Placed> placed;
        for (const ui::ControlView& c : view->controls) {
            // Sheets and tabs are frames that hold other controls; they would overlap everything
            // inside them.
            if (c.kind == ui::ControlKind::Sheet || c.kind == ui::ControlKind::Tab) continue;
            QWidget* w = widget_->widget_of(c.id);
            if (!w || !w->isVisible()) continue;
            // In the failure messages a control is named by its use, or by its caption when it has
            // no use.
            const QString name = QString::fromStdString(ui::utf8(c.use.empty() ? c.text : c.use));
            placed.push_back(
                {c.id, c.parent, name, QRect(w->mapTo(widget_, QPoint(0, 0)), w->size())});
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
                // A label or button narrower than its size hint has its text cut off.
                EXPECT_GE(l->width(), l->sizeHint().width()) << name.toStdString();
            }
            if (auto* b = qobject_cast<QPushButton*>(w)) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << name.toStdString();
            }
        }
        // Fewer controls than this would mean the lookup found too little, and the overlap check
        // would pass on almost nothing.
        ASSERT_GT(placed.size(), 40u);
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t k = i + 1; k < placed.size(); ++k) {
                const Placed& a = placed[i];
                const Placed& b = placed[k];
                // Only a direct parent and its child may overlap, as a radio does inside its
                // option's frame; any other pair must stay apart.
                if (a.parent == b.id || b.parent == a.id) continue;
                EXPECT_FALSE(a.at.intersects(b.at))
                    << a.name.toStdString() << " / " << b.name.toStdString();
            }
    }

    ui::DataFolder folder_;
    uiqt::WindowWidget* widget_ = nullptr;
};

TEST_F(OperationFormRender, UnpostedOperationShowsItsAccountsVerdictAndPostButton) {
    ASSERT_NE(show_form(), nullptr);
    EXPECT_EQ(widget_->windowTitle(), QString::fromUtf8("Запись будет изменена"));
    EXPECT_EQ(label("?N_SBYD"), QString::fromUtf8("Кошелек"));
    EXPECT_EQ(label("?N_SBYK"), QString::fromUtf8("Зарплата за декабрь"));
    // The balance appears with thousands grouped by commas and two decimals.
    EXPECT_EQ(label("?OST_KRERK"), QString::fromUtf8("120,000.00"));
    EXPECT_EQ(label("?N_TVR"), QString::fromUtf8("Хлеб ржаной"));
    EXPECT_EQ(label("?MESSAGE1"), QString::fromUtf8("Ошибок в реквизитах нет"));
    EXPECT_EQ(label("?PPROV"), QString::fromUtf8("Не Проведено"));
    for (const char* b : {"?OK", "?Cancel", "?Check", "?Post", "?CalcSumma", "?LookupSBYD"})
        EXPECT_TRUE(button_shown(b)) << b;
    // Un-posting is offered only once the operation is posted.
    EXPECT_FALSE(button_shown("?Unpost"));
    expect_controls_apart();
    screenshot(widget_, "operation_form_unposted.png");
}

TEST_F(OperationFormRender, PostedOperationShowsItsStateLockedAndTheUnpostButton) {
    ASSERT_NE(show_form(), nullptr);
    // The check runs first, as in the form, and changes the verdict text before the posting.
    click("?Check");
    EXPECT_EQ(label("?MESSAGE1"), QString::fromUtf8("Ошибок не обнаружено"));
    click("?Post");
    EXPECT_EQ(label("?MESSAGE1"), QString::fromUtf8("Проведено!!!"));
    EXPECT_EQ(label("?PPROV"), QString::fromUtf8("Проводка вып"));
    // R_LONG1 is the stored posted mark; it reads 1 at once.
    EXPECT_EQ(label("?JOP:R_LONG1"), QStringLiteral("1"));
    for (const char* b : {"?OK", "?Cancel", "?Unpost"})
        EXPECT_TRUE(button_shown(b)) << b;
    for (const char* b : {"?Post", "?CalcSumma", "?CalcKurs", "?Calendar", "?LookupSBYD"})
        EXPECT_FALSE(button_shown(b)) << b;
    auto* amount = widget_->findChild<QWidget*>(QStringLiteral("?JOP:SUMMA_V"));
    ASSERT_NE(amount, nullptr);
    EXPECT_FALSE(amount->isEnabled());
    for (QRadioButton* r : widget_->findChildren<QRadioButton*>()) {
        // The currency is locked with the amounts; the operation's sign is not.
        const bool sign = r->text() == QStringLiteral("1") || r->text() == QStringLiteral("2");
        EXPECT_EQ(r->isEnabled(), sign) << r->text().toStdString();
    }
    // The bottom row closes up over the hidden post button.
    auto* close = widget_->findChild<QPushButton*>(QStringLiteral("?Cancel"));
    auto* check = widget_->findChild<QPushButton*>(QStringLiteral("?Check"));
    auto* unpost = widget_->findChild<QPushButton*>(QStringLiteral("?Unpost"));
    ASSERT_TRUE(close && check && unpost);
    // The gap after Check must be smaller than the step from Close to Check; a hole left by the
    // hidden post button would make it at least one whole step.
    EXPECT_LT(unpost->x() - (check->x() + check->width()), check->x() - close->x());
    expect_controls_apart();
    screenshot(widget_, "operation_form_posted.png");
}

}  // namespace
}  // namespace fb::journal
