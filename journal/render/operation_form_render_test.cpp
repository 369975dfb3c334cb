// The operation form through the Qt renderer (offscreen), over real data
// files: an operation before and after posting as a person sees it (its
// accounts' names and balances, the verdict, the buttons of each state, no
// two visible controls over each other, no caption cut off), with
// screenshots in screenshots/ under the build folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "dictionary/error_reporter.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "journal/operation_form.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/request.h"
#include "ui/text.h"

namespace fb::journal {
namespace {

using uiqt::test_support::application;
using uiqt::test_support::wait_for;

class OperationFormRender : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        std::string pattern = (std::filesystem::temp_directory_path() / "fb_jop_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        dict::globals().clear();
        dict::globals().set_database_path(folder_ + "/");
        previous_hook_ = dict::ErrorReporter::set_terminate_hook([this] { ++ended_; });
        add(dict::FileId::SBY, [](dict::ThreadRecords& r) {
            r.SBY.set_NOM("50");
            r.SBY.set_PRI(ui::ansi("А"));
            r.SBY.set_NAME(ui::ansi("Кошелек"));
            r.SBY.set_VAL("RUR");
            r.SBY.set_DEBR(2500);
            r.SBY.set_DEB(2500);
        });
        add(dict::FileId::SBY, [](dict::ThreadRecords& r) {
            r.SBY.set_NOM("10");
            r.SBY.set_PRI(ui::ansi("П"));
            r.SBY.set_NAME(ui::ansi("Зарплата за декабрь"));
            r.SBY.set_VAL("RUR");
            r.SBY.set_KRER(120000);
            r.SBY.set_KRE(120000);
        });
        add(dict::FileId::GTV,
            [](dict::ThreadRecords& r) { r.GTV.set_NAME1(ui::ansi("Продукты")); });
        add(dict::FileId::TVR, [](dict::ThreadRecords& r) {
            r.TVR.set_NAME1(ui::ansi("Хлеб ржаной"));
            r.TVR.set_R_LONG1(1);
        });
        add(dict::FileId::STR,
            [](dict::ThreadRecords& r) { r.STR.set_NAME1(ui::ansi("Иванова Мария")); });
        add(dict::FileId::PRD,
            [](dict::ThreadRecords& r) { r.PRD.set_NAME1(ui::ansi("Рынок на Садовой")); });
        add(dict::FileId::JOP, [](dict::ThreadRecords& r) {
            r.JOP.set_DATE1(82500);
            r.JOP.set_K_OP(2);
            r.JOP.set_DEB("50");
            r.JOP.set_KRE("10");
            r.JOP.set_VAL("RUR");
            r.JOP.set_SUMMA_V(1234.5);
            r.JOP.set_KURS(1);
            r.JOP.set_SUMMA(1234.5);
            r.JOP.set_K_GTV(1);
            r.JOP.set_K_TOV(1);
            r.JOP.set_K_PRO(1);
            r.JOP.set_K_STR(1);
            r.JOP.set_NAME(ui::ansi("Хлеб и молоко на неделю"));
            r.JOP.set_R_STR1(ui::ansi("Чек 0042"));
        });
        register_operation_form();
        // The form on operation 1, as the journal hands its row over.
        ui::register_procedure("Updatejop_on_1", [](const std::string&) {
            dict::FileUse use(dict::FileId::JOP);
            dict::thread_records().JOP.set_KOD(1);
            if (use.file().fetch(0)) run_operation_form();
        });
        renderer_ = std::make_unique<uiqt::QtRenderer>();
    }
    void TearDown() override {
        ui::desktop().shutdown();
        renderer_.reset();
        QCoreApplication::processEvents();
        for (const char* name : {"Updatejop", "Updatejop_on_1"})
            ui::unregister_procedure(name);
        dict::free_thread_managers();
        dict::ErrorReporter::set_terminate_hook(previous_hook_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        EXPECT_EQ(ended_, 0) << "a fatal message ended the program";
    }

    void add(dict::FileId file, const std::function<void(dict::ThreadRecords&)>& fill) {
        dict::FileUse use(file);
        dict::clear_record(file, dict::thread_records().bytes(file).data());
        fill(dict::thread_records());
        EXPECT_TRUE(use.file().insert());
    }

    // The form on operation 1, shown.
    uiqt::WindowWidget* show_form() {
        ui::set_request(ui::Request::Change);
        ui::start("Updatejop_on_1");
        wait_for([&] {
            if (!ui::desktop().wait_idle(std::chrono::milliseconds(1))) return false;
            for (const ui::ViewPtr& v : ui::desktop().views())
                if (v->procedure == "Updatejop") {
                    view_id_ = v->id;
                    widget_ = renderer_->widget(v->id);
                }
            return widget_ != nullptr && widget_->isVisible();
        });
        QCoreApplication::processEvents();
        return widget_;
    }
    void click(const char* use) {
        auto* b = widget_->findChild<QPushButton*>(QString::fromUtf8(use));
        ASSERT_NE(b, nullptr) << use;
        b->click();
        wait_for([] { return ui::desktop().wait_idle(std::chrono::milliseconds(1)); });
        QCoreApplication::processEvents();
    }
    QString label(const char* use) {
        auto* l = widget_->findChild<QLabel*>(QString::fromUtf8(use));
        return l ? l->text().trimmed() : QStringLiteral("<none>");
    }
    bool button_shown(const char* use) {
        auto* b = widget_->findChild<QPushButton*>(QString::fromUtf8(use));
        return b && b->isVisible();
    }

    // Every visible control of the form apart from the others (a radio sits
    // in its option's frame, and the tab's frame holds them all), and no
    // caption, value or button's text cut off.
    void expect_controls_apart() {
        ui::ViewPtr view;
        for (const ui::ViewPtr& v : ui::desktop().views())
            if (v->id == view_id_) view = v;
        ASSERT_TRUE(view);
        struct Placed {
            int id, parent;
            QString name;
            QRect at;
        };
        std::vector<Placed> placed;
        for (const ui::ControlView& c : view->controls) {
            if (c.kind == ui::ControlKind::Sheet || c.kind == ui::ControlKind::Tab) continue;
            QWidget* w = widget_->widget_of(c.id);
            if (!w || !w->isVisible()) continue;
            const QString name = QString::fromStdString(ui::utf8(c.use.empty() ? c.text : c.use));
            placed.push_back(
                {c.id, c.parent, name, QRect(w->mapTo(widget_, QPoint(0, 0)), w->size())});
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << name.toStdString();
            }
            if (auto* b = qobject_cast<QPushButton*>(w)) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << name.toStdString();
            }
        }
        ASSERT_GT(placed.size(), 40u);
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t k = i + 1; k < placed.size(); ++k) {
                const Placed& a = placed[i];
                const Placed& b = placed[k];
                if (a.parent == b.id || b.parent == a.id) continue;
                EXPECT_FALSE(a.at.intersects(b.at))
                    << a.name.toStdString() << " / " << b.name.toStdString();
            }
    }
    void screenshot(const QString& name) {
        const QDir dir(FB_SCREENSHOT_DIR);
        QDir().mkpath(dir.path());
        const QString path = dir.filePath(name);
        EXPECT_TRUE(widget_->grab().save(path)) << path.toStdString();
    }

    std::string folder_;
    std::atomic<int> ended_{0};
    dict::ErrorReporter::TerminateHook previous_hook_;
    std::unique_ptr<uiqt::QtRenderer> renderer_;
    uiqt::WindowWidget* widget_ = nullptr;
    ui::WindowId view_id_ = 0;
};

TEST_F(OperationFormRender, UnpostedOperationShowsItsAccountsVerdictAndPostButton) {
    ASSERT_NE(show_form(), nullptr);
    EXPECT_EQ(widget_->windowTitle(), QString::fromUtf8("Запись будет изменена"));
    EXPECT_EQ(label("?N_SBYD"), QString::fromUtf8("Кошелек"));
    EXPECT_EQ(label("?N_SBYK"), QString::fromUtf8("Зарплата за декабрь"));
    EXPECT_EQ(label("?OST_KRERK"), QString::fromUtf8("120,000.00"));
    EXPECT_EQ(label("?N_TVR"), QString::fromUtf8("Хлеб ржаной"));
    EXPECT_EQ(label("?MESSAGE1"), QString::fromUtf8("Ошибок в реквизитах нет"));
    EXPECT_EQ(label("?PPROV"), QString::fromUtf8("Не Проведено"));
    for (const char* b : {"?OK", "?Cancel", "?Check", "?Post", "?CalcSumma", "?LookupSBYD"})
        EXPECT_TRUE(button_shown(b)) << b;
    EXPECT_FALSE(button_shown("?Unpost"));
    expect_controls_apart();
    screenshot("operation_form_unposted.png");
}

TEST_F(OperationFormRender, PostedOperationShowsItsStateLockedAndTheUnpostButton) {
    ASSERT_NE(show_form(), nullptr);
    click("?Check");
    EXPECT_EQ(label("?MESSAGE1"), QString::fromUtf8("Ошибок не обнаружено"));
    click("?Post");
    EXPECT_EQ(label("?MESSAGE1"), QString::fromUtf8("Проведено!!!"));
    EXPECT_EQ(label("?PPROV"), QString::fromUtf8("Проводка вып"));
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
    EXPECT_LT(unpost->x() - (check->x() + check->width()), check->x() - close->x());
    expect_controls_apart();
    screenshot("operation_form_posted.png");
}

}  // namespace
}  // namespace fb::journal
