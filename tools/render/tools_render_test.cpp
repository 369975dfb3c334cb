// The calculator and the calendar through the Qt renderer (offscreen): their
// windows get the widgets they should, take clicks, and leave screenshots in
// screenshots/ under the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <string>

#include "platform/clock.h"
#include "tools/calculator_window.h"
#include "tools/calendar_window.h"
#include "tools/procedures.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/request.h"

namespace fb::tools {
namespace {

using uiqt::test_support::click;
using uiqt::test_support::label;
using uiqt::test_support::wait_for;

class ToolsRender : public uiqt::test_support::RenderTest {
  protected:
    // Today is Sunday 13 December 2026.
    ToolsRender() : clock_({2026, 12, 13, 9, 0, 0, 0}), scoped_(clock_) {}
    void SetUp() override {
        RenderTest::SetUp();
        register_tool_procedures();
    }
    void TearDown() override {
        RenderTest::TearDown();
        ui::unregister_procedure(kCalculatorProcedure);
        ui::unregister_procedure(kCalendarProcedure);
    }
    // Saves the window's picture and reads it back.
    void screenshot(QWidget* w, const QString& name) {
        RenderTest::screenshot(w, name);
        const QString path = QDir(uiqt::test_support::kScreenshotFolder).filePath(name);
        const QImage saved(path);
        ASSERT_FALSE(saved.isNull()) << path.toStdString();
        EXPECT_GE(saved.width(), 200);
        EXPECT_GE(saved.height(), 200);
        // Not one flat colour: the controls were drawn.
        const QRgb corner = saved.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < saved.height() && !drawn; y += 3)
            for (int x = 0; x < saved.width() && !drawn; x += 3)
                drawn = saved.pixel(x, y) != corner;
        EXPECT_TRUE(drawn) << path.toStdString();
    }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
};

TEST_F(ToolsRender, CalculatorShowsItsKeysAndTakesClicks) {
    uiqt::WindowWidget* w = show(kCalculatorProcedure, "2.5");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Калькулятор"));
    const auto buttons = w->findChildren<QPushButton*>();
    EXPECT_EQ(buttons.size(), 33);
    // No key is blank: each shows its caption or its picture.
    for (QPushButton* b : buttons)
        EXPECT_TRUE(!b->text().isEmpty() || !b->icon().isNull()) << b->objectName().toStdString();
    auto* ok = w->findChild<QPushButton*>("?B:OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_TRUE(ok->hasFocus() || w->focusWidget() == ok);
    auto* store = w->findChild<QPushButton*>("?B:MEMORYSTORE");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->toolTip().count('\n'), 1);
    // Button texts and faces in the calculator's colours (dark red, the light fill).
    auto* cancel = w->findChild<QPushButton*>("?B:CANCEL");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->palette().color(QPalette::ButtonText), QColor(0x80, 0, 0));
    auto* recall = w->findChild<QPushButton*>("?B:MEMORYRECALL");
    ASSERT_NE(recall, nullptr);
    EXPECT_EQ(recall->palette().color(QPalette::Button), QColor(0xC5, 0xD9, 0xEF));
    EXPECT_EQ(label(w, "?LOCALREGISTER"), "2.5");

    click(w, "?B:KEYPADTIMES");
    click(w, "?B:KEYPAD4");
    click(w, "?B:KEYPADEQUAL");
    EXPECT_EQ(label(w, "?LOCALREGISTER"), "10");
    click(w, "?B:MEMORYSTORE");
    EXPECT_EQ(label(w, "?MEMORYREGISTER"), "10");
    screenshot(w, "calculator.png");

    click(w, "?B:OK");
    // What the procedure leaves is kept when its thread ends.
    EXPECT_TRUE(wait_for([] { return ui::desktop().running_threads() == 0; }));
    EXPECT_EQ(ui::last_outcome().result, "10");
}

TEST_F(ToolsRender, CalendarShowsTheMonthAndPicksAClickedDay) {
    uiqt::WindowWidget* w = show(kCalendarProcedure, "13.12.2026");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Выбрать дату"));
    EXPECT_EQ(label(w, "?TITLE"), QString::fromUtf8("Декабрь 2026"));
    EXPECT_EQ(label(w, "?HEAD1"), QString::fromUtf8("Вос"));
    EXPECT_EQ(label(w, "?HEAD7"), QString::fromUtf8("Суб"));
    // December 2026 starts on a Tuesday: 31 days from the third cell.
    int shown = 0;
    for (int cell = 1; cell <= 42; ++cell) {
        auto* b = w->findChild<QPushButton*>(QString("?DAY%1").arg(cell));
        ASSERT_NE(b, nullptr) << cell;
        if (b->isVisible()) ++shown;
    }
    EXPECT_EQ(shown, 31);
    auto* today = w->findChild<QPushButton*>("?DAY15");
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->text(), "13");
    EXPECT_TRUE(today->font().bold());
    // Sundays (the first column) and Saturdays in red, the other days black.
    EXPECT_EQ(today->palette().color(QPalette::ButtonText), QColor(Qt::red));
    auto* saturday = w->findChild<QPushButton*>("?DAY7");
    auto* monday = w->findChild<QPushButton*>("?DAY16");
    ASSERT_TRUE(saturday && monday);
    EXPECT_EQ(saturday->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(monday->palette().color(QPalette::ButtonText), QColor(Qt::black));
    screenshot(w, "calendar.png");

    click(w, "?NEXTMONTH");
    EXPECT_EQ(label(w, "?TITLE"), QString::fromUtf8("Январь 2027"));
    click(w, "?DAY6");  // 1 January 2027, a Friday
    EXPECT_TRUE(wait_for([] { return ui::desktop().running_threads() == 0; }));
    EXPECT_EQ(ui::last_outcome().response, ui::Response::Completed);
    EXPECT_EQ(ui::last_outcome().result, "1.1.2027");
}

}  // namespace
}  // namespace fb::tools
