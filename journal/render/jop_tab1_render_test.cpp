// The operations journal through the Qt renderer (offscreen), over real data
// files and with the program's artwork: what a person sees (the rows with a
// check mark for each posted operation and a minus for the others, the
// filters and search variants, the boxes under the list, the clock in the
// status bar, buttons that do not overlap), with a screenshot in
// screenshots/ under the build folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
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
#include "journal/jop_tab1.h"
#include "platform/clock.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/text.h"

namespace fb::journal {
namespace {

using uiqt::test_support::application;
using uiqt::test_support::wait_for;

class JopTab1Render : public ::testing::Test {
  protected:
    JopTab1Render() : clock_({2026, 3, 5, 14, 7, 30, 0}), scoped_(clock_) {}
    void SetUp() override {
        application();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fb_render_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        dict::globals().clear();
        dict::globals().set_database_path(folder_ + "/");
        previous_hook_ = dict::ErrorReporter::set_terminate_hook([this] { ++ended_; });
        register_journal_list();
        renderer_ = std::make_unique<uiqt::QtRenderer>();
    }
    void TearDown() override {
        ui::desktop().shutdown();
        renderer_.reset();
        QCoreApplication::processEvents();
        ui::unregister_procedure(kJopTab1Procedure);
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
    void add_op(int day, std::int16_t k_op, const char* deb, const char* kre, const char* val,
                double summa_v, double kurs, std::int32_t k_str, const char* name,
                std::int32_t posted) {
        add(dict::FileId::JOP, [&](dict::ThreadRecords& r) {
            r.JOP.set_DATE1(dict::day_number(2026, 3, day).value_or(0));
            r.JOP.set_K_OP(k_op);
            r.JOP.set_DEB(deb);
            r.JOP.set_KRE(kre);
            r.JOP.set_VAL(val);
            r.JOP.set_SUMMA_V(summa_v);
            r.JOP.set_KURS(kurs);
            r.JOP.set_SUMMA(summa_v * kurs);
            r.JOP.set_K_GTV(1);
            r.JOP.set_K_TOV(1);
            r.JOP.set_K_PRO(1);
            r.JOP.set_K_STR(k_str);
            r.JOP.set_NAME(ui::ansi(name));
            r.JOP.set_R_LONG1(posted);
        });
    }

    // The widget of the journal, once shown and settled.
    uiqt::WindowWidget* show() {
        ui::start(kJopTab1Procedure);
        uiqt::WindowWidget* w = nullptr;
        wait_for([&] {
            if (!ui::desktop().wait_idle(std::chrono::milliseconds(1))) return false;
            w = nullptr;
            for (const ui::ViewPtr& v : ui::desktop().views())
                if (v->procedure == kJopTab1Procedure) w = renderer_->widget(v->id);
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

    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
    std::string folder_;
    std::atomic<int> ended_{0};
    dict::ErrorReporter::TerminateHook previous_hook_;
    std::unique_ptr<uiqt::QtRenderer> renderer_;
};

QImage icon_image(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(JopTab1Render, RowsWithTheirPostedMarksFiltersBoxesAndTheClock) {
    add(dict::FileId::SBY, [](dict::ThreadRecords& r) {
        r.SBY.set_NOM("10");
        r.SBY.set_NAME(ui::ansi("Касса"));
        r.SBY.set_VAL("RUR");
    });
    add(dict::FileId::SBY, [](dict::ThreadRecords& r) {
        r.SBY.set_NOM("30");
        r.SBY.set_NAME(ui::ansi("Расходы на жизнь"));
        r.SBY.set_VAL("RUR");
    });
    add(dict::FileId::STR,
        [](dict::ThreadRecords& r) { r.STR.set_NAME1(ui::ansi("Иванов Пётр")); });
    add(dict::FileId::PRD, [](dict::ThreadRecords& r) { r.PRD.set_NAME1(ui::ansi("Рынок")); });
    add(dict::FileId::GTV, [](dict::ThreadRecords& r) { r.GTV.set_NAME1(ui::ansi("Продукты")); });
    add(dict::FileId::TVR, [](dict::ThreadRecords& r) { r.TVR.set_NAME1(ui::ansi("Хлеб")); });
    add_op(1, 2, "30", "10", "RUR", 150.5, 1, 1, "Хлеб к обеду", 1);
    add_op(2, 1, "10", "30", "RUR", 52000, 1, 1, "Зарплата за февраль", 0);
    add_op(3, 2, "30", "10", "USD", 100, 91.25, 1, "Покупка долларов", 1);
    add_op(5, 2, "30", "10", "RUR", 1234567.89, 1, 2, "Ремонт кухни", 0);

    uiqt::WindowWidget* w = show();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Журнал операций"));
    auto* table = w->findChild<QTableWidget*>("?Browse:1");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 10);
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QString::fromUtf8("Пров."));
    EXPECT_EQ(table->item(3, 7)->text(), QString::fromUtf8("1234567.89"));
    EXPECT_EQ(table->item(2, 8)->text(), QString::fromUtf8("91.250000"));

    // A check mark for each posted operation, a minus for the others; both are drawings.
    const QImage check = icon_image(QIcon(":/art/check1.png"));
    const QImage minus = icon_image(QIcon(":/art/iminus.png"));
    ASSERT_FALSE(check.isNull());
    ASSERT_FALSE(minus.isNull());
    ASSERT_NE(check, minus);
    const bool posted[] = {true, false, true, false};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const QIcon icon = table->item(r, 0)->icon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon_image(icon), posted[r] ? check : minus);
        EXPECT_TRUE(table->item(r, 0)->text().isEmpty());
    }

    int boxes = 0, radios = 0;
    for (QCheckBox* b : w->findChildren<QCheckBox*>())
        boxes += b->isVisible();
    for (QRadioButton* b : w->findChildren<QRadioButton*>())
        radios += b->isVisible();
    EXPECT_EQ(boxes, 4);
    EXPECT_EQ(radios, 4);
    auto* debit = w->findChild<QTextBrowser*>("?N_DEB");
    ASSERT_NE(debit, nullptr);
    EXPECT_EQ(debit->toPlainText(), QString::fromUtf8("Расходы на жизнь"));

    QStringList status;
    for (QLabel* l : w->statusBar()->findChildren<QLabel*>())
        status << l->text();
    EXPECT_TRUE(status.contains(QString::fromUtf8("Четверг, Март 5, 2026")))
        << status.join('|').toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("14:07:30"))) << status.join('|').toStdString();

    // No two visible buttons overlap.
    std::vector<std::pair<QString, QRect>> places;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible())
            places.emplace_back(b->text(), QRect(b->mapTo(w, QPoint(0, 0)), b->size()));
    for (std::size_t i = 0; i < places.size(); ++i)
        for (std::size_t k = i + 1; k < places.size(); ++k)
            EXPECT_FALSE(places[i].second.intersects(places[k].second))
                << places[i].first.toStdString() << " / " << places[k].first.toStdString();

    const QImage shot = screenshot(w, "jop_tab1.png");
    EXPECT_GT(shot.width(), 600);
}

}  // namespace
}  // namespace fb::journal
