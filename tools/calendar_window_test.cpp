/*
 * Drives the calendar window headlessly, as a date field would. Field's button reads the field's
 * value, runs pick_date on it and stores what comes back. The fixture registers that button as a
 * procedure, so driver_.call opens the window. The clock is pinned to Saturday 12 December 2026,
 * so today's month and highlight are fixed. Each test then presses buttons or keys through the
 * driver and reads the controls' texts, colours and focus. After the window closes it checks
 * returned and value on the field.
 */
#include "tools/calendar_window.h"

#include <gtest/gtest.h>

#include <mutex>

#include "dictionary/day_number.h"
#include "platform/clock.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"

namespace fb::tools {
namespace {

// Day number of a real date. The result is unwrapped with value() rather than defaulted to 0, so
// tests only pass dates that exist.
DayNumber dn(int y, int m, int d) {
    return dict::day_number(y, m, d).value();
}

// A date field with a calendar button, as the report requests have one.
struct Field {
    Calendar calendar;  // lives as long as the window that owns the button
    // Guards value and returned, which button() writes after the window closes and the test reads.
    std::mutex mu;
    DayNumber value = 0;
    bool returned = false;

    // Copies the value out under the lock and runs the calendar with no lock held. It then stores
    // the returned date (or the unchanged value after a cancel) and sets returned, so a test can
    // tell the window has closed.
    void button() {
        DayNumber v;
        {
            std::lock_guard lk(mu);
            v = value;
        }
        v = pick_date(calendar, calendar_caption_pick_date(), v);
        std::lock_guard lk(mu);
        value = v;
        returned = true;
    }
};

class CalendarWindow : public ::testing::Test {
  protected:
    // Today is Saturday 12 December 2026.
    CalendarWindow() : clock_({2026, 12, 12, 10, 0, 0, 0}), scoped_(clock_) {}

    // Resets the field, registers its button under the name date_field and calls it through the
    // driver. An empty reply and a current window mean the calendar is open and waiting for input.
    void open(DayNumber field) {
        field_.value = field;
        field_.returned = false;
        ui::register_procedure("date_field", [this](const std::string&) { field_.button(); });
        ASSERT_EQ(driver_.call("date_field"), "");
        ASSERT_NE(driver_.current(), nullptr);
    }
    void TearDown() override { ui::unregister_procedure("date_field"); }

    // Cells run from 1 to 42, starting at the top-left Sunday. 1 December 2026 is a Tuesday, so
    // day d of that month is cell d + 2: the 12th is cell 14 and the 31st is cell 33.
    const ui::ControlView* day(int cell) { return driver_.find("?DAY" + std::to_string(cell)); }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
    ui::HeadlessDriver driver_;
    Field field_;
};

TEST_F(CalendarWindow, EmptyFieldOpensOnTodaysMonth) {
    open(0);
    EXPECT_EQ(driver_.current()->caption, calendar_caption_pick_date());
    EXPECT_EQ(driver_.text("?TITLE"), "Декабрь 2026");
    std::string headers;
    for (int i = 1; i <= 7; ++i)
        headers += driver_.text("?HEAD" + std::to_string(i)) + " ";
    EXPECT_EQ(headers, "Вос Пон Вто Сре Чет Пят Суб ");
    // 1 December 2026 is a Tuesday: the third cell of the first row.
    EXPECT_FALSE(driver_.visible("?DAY2"));
    EXPECT_TRUE(driver_.visible("?DAY3"));
    EXPECT_EQ(driver_.text("?DAY3"), "1");
    EXPECT_EQ(driver_.text("?DAY33"), "31");
    EXPECT_FALSE(driver_.visible("?DAY34"));
    // Today (a Saturday, in red) is highlighted and has the focus.
    ASSERT_NE(day(14), nullptr);
    EXPECT_EQ(driver_.text("?DAY14"), "12");
    EXPECT_TRUE(day(14)->font.bold);
    EXPECT_FALSE(day(13)->font.bold);
    // 0xFF0000 is red in the window model's 0xRRGGBB form; 0 is black.
    EXPECT_EQ(day(14)->fg, 0xFF0000);
    EXPECT_EQ(day(13)->fg, 0);
    EXPECT_TRUE(driver_.has_focus("?DAY14"));
    // Esc cancels; the field was empty, so it stays 0.
    ASSERT_EQ(driver_.key("Esc"), "");
    EXPECT_TRUE(field_.returned);
    EXPECT_EQ(field_.value, 0);
}

TEST_F(CalendarWindow, ClickingADayFillsTheField) {
    // Starts on 31 January. Each month move keeps the day where it can, so the highlight goes to 1
    // February and then to 1 March, as the bold cell 6 below shows.
    open(dn(2024, 1, 31));
    EXPECT_EQ(driver_.text("?TITLE"), "Январь 2024");
    ASSERT_EQ(driver_.press("?NEXTMONTH"), "");  // 31 January has no match in February
    EXPECT_EQ(driver_.text("?TITLE"), "Февраль 2024");
    ASSERT_EQ(driver_.press("?NEXTMONTH"), "");
    EXPECT_EQ(driver_.text("?TITLE"), "Март 2024");
    // 1 March 2024 is a Friday: cell 6; the 20th is cell 25.
    EXPECT_TRUE(day(6)->font.bold);
    // March 2024 starts in cell 6, so the 20th is cell 20 + 5 = 25.
    ASSERT_EQ(driver_.press("?DAY25"), "");
    ASSERT_TRUE(field_.returned);
    EXPECT_EQ(field_.value, dn(2024, 3, 20));
}

TEST_F(CalendarWindow, KeysMoveTheHighlightAndEnterPicksIt) {
    open(dn(2024, 2, 29));
    // From 29 February 2024: Right gives 1 March, Down 8 March, Left 7 March, Up 29 February, Up
    // 22 February. The title is therefore back on February.
    for (const char* key : {"Right", "Down", "Left", "Up", "Up"})
        ASSERT_EQ(driver_.key(key), "");
    EXPECT_EQ(driver_.text("?TITLE"), "Февраль 2024");
    ASSERT_EQ(driver_.press("?NEXTYEAR"), "");
    EXPECT_EQ(driver_.text("?TITLE"), "Февраль 2025");
    // Enter picks the highlighted date, which ?NEXTYEAR moved to 22 February 2025.
    ASSERT_EQ(driver_.key("Enter"), "");
    ASSERT_TRUE(field_.returned);
    EXPECT_EQ(field_.value, dn(2025, 2, 22));  // 22 Feb 2024 has a 22nd a year on
}

TEST_F(CalendarWindow, CloseButtonPicksTodayAfterTodayAndCancelKeepsTheField) {
    open(dn(2000, 6, 15));
    // ?TODAY moves the highlight to 12 December 2026, and ?CLOSE then picks it, unlike the close
    // box used below.
    ASSERT_EQ(driver_.press("?TODAY"), "");
    EXPECT_EQ(driver_.text("?TITLE"), "Декабрь 2026");
    ASSERT_EQ(driver_.press("?CLOSE"), "");
    ASSERT_TRUE(field_.returned);
    EXPECT_EQ(field_.value, dn(2026, 12, 12));

    // The same Field and its Calendar are used again; open resets the value first.
    open(dn(2000, 6, 15));
    // Moving a year back changes only the highlight, so cancelling leaves the field's 15 June
    // 2000.
    ASSERT_EQ(driver_.press("?PREVYEAR"), "");
    ASSERT_EQ(driver_.cancel(), "");  // the close box
    ASSERT_TRUE(field_.returned);
    EXPECT_EQ(field_.value, dn(2000, 6, 15));
}

}  // namespace
}  // namespace fb::tools
