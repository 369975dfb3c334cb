// The balance request and the turnover-balance sheet through the Qt renderer
// (offscreen), over real data files: what a person sees (the sheet's header,
// its rows, the "АКТИВ:" and "ПАССИВ:" totals each under its column on the
// right, the account's name, buttons that do not overlap), with screenshots
// in screenshots/ under the build folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "dictionary/day_number.h"
#include "dictionary/error_reporter.h"
#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "reports/balance_rebuild.h"
#include "reports/balance_sheet.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/text.h"

namespace fb::reports {
namespace {

using uiqt::test_support::application;
using uiqt::test_support::wait_for;

std::int32_t day(int d, int m, int y) {
    return dict::day_number(y, m, d).value_or(0);
}

class BalanceSheetRender : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fb_render_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        dict::globals().clear();
        dict::globals().set_database_path(folder_ + "/");
        previous_hook_ = dict::ErrorReporter::set_terminate_hook([this] { ++ended_; });
        register_balance_sheet();
        renderer_ = std::make_unique<uiqt::QtRenderer>();
    }
    void TearDown() override {
        ui::desktop().shutdown();
        renderer_.reset();
        QCoreApplication::processEvents();
        ui::unregister_procedure(kBalMenProcedure);
        ui::unregister_procedure(kBalTabProcedure);
        dict::free_thread_managers();
        dict::ErrorReporter::set_terminate_hook(previous_hook_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        dict::globals().clear();
        EXPECT_EQ(ended_, 0) << "a fatal message ended the program";
    }

    void add(dict::FileId file, const std::function<void(dict::ThreadRecords&)>& fill) {
        dict::FileUse use(file);
        dict::clear_record(file, dict::thread_records().bytes(file).data());
        fill(dict::thread_records());
        EXPECT_TRUE(use.file().insert());
    }
    void account(const char* nom, const char* type, const char* val, const char* name) {
        add(dict::FileId::SBY, [&](dict::ThreadRecords& r) {
            r.SBY.set_NOM(nom);
            r.SBY.set_PRI(ui::ansi(type));
            r.SBY.set_VAL(val);
            r.SBY.set_NAME(ui::ansi(name));
        });
    }
    // A posted operation, stored as posting leaves it (the sheet reads only the posted mark).
    void operation(std::int32_t date, const char* deb, const char* kre, double amount,
                   const char* val = "RUR", double rate = 1) {
        add(dict::FileId::JOP, [&](dict::ThreadRecords& r) {
            r.JOP.set_DATE1(date);
            r.JOP.set_K_OP(2);
            r.JOP.set_DEB(deb);
            r.JOP.set_KRE(kre);
            r.JOP.set_VAL(val);
            r.JOP.set_KURS(rate);
            r.JOP.set_SUMMA_V(amount);
            r.JOP.set_SUMMA(amount * rate);
            r.JOP.set_R_LONG1(1);
        });
    }

    // The widget of a procedure's window, once shown and settled.
    uiqt::WindowWidget* shown(const char* procedure) {
        uiqt::WindowWidget* w = nullptr;
        wait_for([&] {
            if (!ui::desktop().wait_idle(std::chrono::milliseconds(1))) return false;
            w = nullptr;
            for (const ui::ViewPtr& v : ui::desktop().views())
                if (v->procedure == procedure) w = renderer_->widget(v->id);
            return w != nullptr && w->isVisible();
        });
        QCoreApplication::processEvents();
        return w;
    }
    QImage screenshot(QWidget* w, const QString& name) {
        const QDir dir(FB_SCREENSHOT_DIR);
        QDir().mkpath(dir.path());
        const QString path = dir.filePath(name);
        const QImage shot = w->grab().toImage();
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        return shot;
    }
    static void expect_no_buttons_overlap(QWidget* w) {
        std::vector<std::pair<QString, QRect>> places;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isVisible())
                places.emplace_back(b->text(), QRect(b->mapTo(w, QPoint(0, 0)), b->size()));
        for (std::size_t i = 0; i < places.size(); ++i)
            for (std::size_t k = i + 1; k < places.size(); ++k)
                EXPECT_FALSE(places[i].second.intersects(places[k].second))
                    << places[i].first.toStdString() << " / " << places[k].first.toStdString();
    }

    std::string folder_;
    std::atomic<int> ended_{0};
    dict::ErrorReporter::TerminateHook previous_hook_;
    std::unique_ptr<uiqt::QtRenderer> renderer_;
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
    dict::globals().DATA1 = day(1, 2, 2026);
    dict::globals().DATA2 = day(28, 2, 2026);
    ASSERT_TRUE(rebuild_balance({dict::globals().DATA1, dict::globals().DATA2}));

    ui::start(kBalTabProcedure);
    uiqt::WindowWidget* w = shown(kBalTabProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Оборотно-сальдовая ведомость(баланс) "));
    auto* table = w->findChild<QTableWidget*>("?Browse:1");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 14);
    ASSERT_EQ(table->rowCount(), 6);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("10"));
    EXPECT_EQ(table->item(5, 0)->text(), QString::fromUtf8("П"));
    EXPECT_EQ(w->findChild<QLabel*>("?DATA1")->text(), QStringLiteral("1/02/2026"));
    auto* name = w->findChild<QTextBrowser*>("?N_DEB");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->toPlainText(), QString::fromUtf8("Касса"));

    // Each total sits under its column, its text on the right as the column's.
    const struct {
        const char* use;
        int column;
    } totals[] = {{"?OST_VT", 2}, {"?OB_DEBRT", 6}, {"?OST_IET", 13}, {"?OST_ITK", 11}};
    for (const auto& t : totals) {
        SCOPED_TRACE(t.use);
        auto* label = w->findChild<QLabel*>(t.use);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        const int left =
            table->mapTo(w, QPoint(table->horizontalHeader()->sectionPosition(t.column), 0)).x();
        const int width = table->horizontalHeader()->sectionSize(t.column);
        const int x = label->mapTo(w, QPoint(0, 0)).x();
        EXPECT_NEAR(x, left, 3);
        EXPECT_NEAR(label->width(), width, 3);
        EXPECT_GT(label->mapTo(w, QPoint(0, 0)).y(),
                  table->mapTo(w, QPoint(0, table->height())).y() - 1);
    }
    EXPECT_FALSE(w->findChild<QLabel*>("?OST_VT")->text().isEmpty());
    expect_no_buttons_overlap(w);
    const QImage shot = screenshot(w, "bal_tab.png");
    EXPECT_GT(shot.width(), 1000);
}

TEST_F(BalanceSheetRender, TheRequest) {
    ui::start(kBalMenProcedure);
    uiqt::WindowWidget* w = shown(kBalMenProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Балансы, отчеты"));
    EXPECT_TRUE(w->findChild<QPushButton*>("?OK")->isHidden());
    expect_no_buttons_overlap(w);
    screenshot(w, "bal_men.png");
}

}  // namespace
}  // namespace fb::reports
