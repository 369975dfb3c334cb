/*
 * Tests the main frame through the ShellTest driver and the fixture's fake clock and file system.
 * The tests open the frame by calling its procedure, then read the window's captions, status zones
 * and controls from driver_.current(). They cover the padding of the day-name tables, the status
 * bar before and after a tick, the correction of the timer interval, the creation of FNM and the
 * application of the locale, the menu contents, each menu item's effect, and a FNM file that
 * cannot be created.
 */
#include "app/main_frame.h"

#include "app/fnm_form.h"
#include "app/locale_apply.h"
#include "app/test_fixture.h"
#include "tps/collation.h"
#include "ui/day_names.h"
#include "ui/procedure.h"

namespace fb::app {
namespace {

class Frame : public ShellTest {
  protected:
    void open() {
        ASSERT_EQ(driver_.call(kMainFrameProcedure), "");
        ASSERT_EQ(procedure(), kMainFrameProcedure);
    }
    // n is 1-based; the result is "" when there is no window or fewer than n zones.
    std::string zone(int n) {
        auto v = driver_.current();
        return v && static_cast<int>(v->status.size()) >= n ? ui::utf8(v->status[n - 1].text) : "";
    }
    // Returns the first control whose UTF-8 caption matches, or nullptr.
    const ui::ControlView* item(const std::string& caption) {
        for (const ui::ControlView& c : driver_.current()->controls)
            if (ui::utf8(c.text) == caption) return &c;
        return nullptr;
    }
};

TEST_F(Frame, DayNameTablesArePaddedToTheirWidths) {
    // Short names are nine characters: "Воскресенье" is cut to "Воскресен" and "Среда" is padded
    // with four spaces. Full names are eleven: "Суббота" takes four spaces.
    EXPECT_EQ(ui::utf8(ui::short_day_names()[0]), "Воскресен");
    EXPECT_EQ(ui::utf8(ui::short_day_names()[3]), "Среда    ");
    EXPECT_EQ(ui::utf8(ui::full_day_names()[1]), "Понедельник");
    EXPECT_EQ(ui::utf8(ui::full_day_names()[6]), "Суббота    ");
}

TEST_F(Frame, StatusBarShowsTheFullDayNameUntilTheFirstTick) {
    struct Case {
        platform::LocalDateTime now;
        const char* before_tick;
        const char* after_tick;
    };
    // The status text drops the table's trailing spaces, which is why Wednesday reads "Среда" both
    // before and after the tick, while Monday becomes the nine-letter "Понедельн".
    const Case cases[] = {
        {{2026, 12, 13, 9, 5, 7, 0},
         "Воскресенье, Декабрь 13, 2026",
         "Воскресен, Декабрь 13, 2026"},
        {{2026, 12, 14, 23, 59, 58, 0},
         "Понедельник, Декабрь 14, 2026",
         "Понедельн, Декабрь 14, 2026"},
        {{2027, 3, 3, 0, 0, 0, 0}, "Среда, Март 3, 2027", "Среда, Март 3, 2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before_tick);
        clock_.set(c.now);
        open();
        EXPECT_EQ(zone(1), c.before_tick);
        // Zero-padded hours, minutes and seconds, for example 9:05:07 becomes "09:05:07".
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", c.now.hour, c.now.minute, c.now.second);
        EXPECT_EQ(zone(2), time);
        ASSERT_EQ(driver_.tick(), "");
        EXPECT_EQ(zone(1), c.after_tick);
        // The clock moves on: the next tick shows the new time.
        platform::LocalDateTime later = c.now;
        // The seconds in the cases (7, 58 and 0) become 8, 59 and 1, so no carry into the minute
        // is ever needed.
        later.second = (later.second + 1) % 60;
        clock_.set(later);
        ASSERT_EQ(driver_.tick(), "");
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", later.hour, later.minute, later.second);
        EXPECT_EQ(zone(2), time);
        // Exiting closes the frame, so each case opens a fresh one.
        ASSERT_EQ(driver_.menu("&Выход"), "");
        EXPECT_EQ(procedure(), "");
    }
}

TEST_F(Frame, TimerIntervalOutsideOneToAHundredTicksOnceASecond) {
    const std::pair<int, int> cases[] = {{0, 100}, {-3, 100}, {101, 100},
                                         {1, 1},   {50, 50},  {100, 100}};
    for (auto [defined, used] : cases)
        EXPECT_EQ(frame_timer_interval(defined), used) << defined;
    // Built directly rather than through the driver, so the test can read the interval the window
    // was given.
    MainFrame frame(FrameDefinition{0});
    ASSERT_TRUE(frame.open());
    EXPECT_EQ(frame.window().timer(), 100);
}

TEST_F(Frame, OpeningCreatesAnEmptyFnmAndAppliesTheLocale) {
    // Resets the collation and the aliases first, so the checks below prove that opening the frame
    // applied them.
    tps::set_current_collation(tps::CollationTables::defaults());
    set_key_aliases_in_force({});
    ASSERT_FALSE(fs_.exists("FNM.DAT"));
    open();
    EXPECT_TRUE(fs_.exists("FNM.DAT"));
    EXPECT_EQ(fnm_bytes(), "");
    // The collation sequence puts Ё right after Е, and the case table pairs Ё with ё.
    tps::CollationTables t = tps::current_collation();
    // ansi() gives the letter's single-byte code, which indexes the weight and partner tables.
    const auto e = static_cast<unsigned char>(ui::ansi("Е")[0]);
    const auto yo = static_cast<unsigned char>(ui::ansi("Ё")[0]);
    const auto zh = static_cast<unsigned char>(ui::ansi("Ж")[0]);
    EXPECT_LT(t.ansi_weights[e], t.ansi_weights[yo]);
    EXPECT_LT(t.ansi_weights[yo], t.ansi_weights[zh]);
    EXPECT_EQ(t.case_partners[yo], static_cast<unsigned char>(ui::ansi("ё")[0]));
    EXPECT_EQ(key_aliases_in_force().size(), dict::locale_settings().key_aliases.size());
    EXPECT_EQ(window_charset(), 204);
}

TEST_F(Frame, MenusHoldTheirItemsIconsAndStatusTexts) {
    open();
    auto v = driver_.current();
    EXPECT_TRUE(v->frame);
    struct Expected {
        const char* caption;
        ui::ControlKind kind;
        const char* icon;
        const char* status;
    };
    const Expected expected[] = {
        {"Установки(выход)", ui::ControlKind::Menu, "ptich.ico", ""},
        {"&Установка принтера", ui::ControlKind::MenuItem, "pinter.ico", "Setup printer"},
        {"&Путь к базам данных", ui::ControlKind::MenuItem, "DOOR2.ICO", ""},
        {"&Выход", ui::ControlKind::MenuItem, "DYMINUS.ICO", "Exit this application"},
        {"Небольшая программа для ведения семейной бухгалтерии( и не только)",
         ui::ControlKind::Menu, "ptich1.ico", ""},
        {"Запуск системы", ui::ControlKind::MenuItem, "kluch.ico", ""},
    };
    // The exact count keeps the indexes below aligned with the menu order.
    ASSERT_EQ(v->controls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ui::ControlView& c = v->controls[i];
        EXPECT_EQ(ui::utf8(c.text), expected[i].caption);
        EXPECT_EQ(c.kind, expected[i].kind);
        EXPECT_EQ(c.icon, expected[i].icon);
        EXPECT_EQ(c.status_text, expected[i].status);
    }
    // The items sit in their menus.
    EXPECT_EQ(v->controls[1].parent, v->controls[0].id);
    EXPECT_EQ(v->controls[5].parent, v->controls[4].id);
    // Being enabled shows that a procedure is registered under the sign-in name.
    EXPECT_TRUE(driver_.enabled("Запуск системы"));
}

TEST_F(Frame, PathItemRunsTheFormOnTheFramesThread) {
    open();
    // Recorded so the test can check that the form runs on this same thread.
    const int frame_thread = driver_.current()->thread;
    ASSERT_EQ(driver_.menu("&Путь к базам данных"), "");
    ASSERT_EQ(procedure(), kFnmFormProcedure);
    EXPECT_EQ(driver_.current()->thread, frame_thread);
    ASSERT_EQ(driver_.type("?P_BAZA", "books\\"), "");
    ASSERT_EQ(driver_.press("&OK"), "");
    EXPECT_EQ(procedure(), kMainFrameProcedure);
    EXPECT_EQ(stored_path(), "books\\");
    // The path is stored; no file name follows it until the next start.
    EXPECT_EQ(dict::globals().file_name(dict::FileId::SEC), std::string(255, ' '));
}

TEST_F(Frame, PrinterItemAsksForThePrinterSetUp) {
    open();
    ASSERT_EQ(driver_.menu("&Установка принтера"), "");
    auto d = driver_.dialog();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->kind, ui::DialogKind::PrinterSetup);
    // Answers the printer dialog, after which the frame is current again.
    ASSERT_EQ(driver_.printer(true), "");
    EXPECT_EQ(procedure(), kMainFrameProcedure);
}

TEST_F(Frame, ExitEndsTheFramesThread) {
    open();
    ASSERT_EQ(driver_.menu("&Выход"), "");
    EXPECT_TRUE(driver_.windows().empty());
    // Exit leaves no windows and no running threads.
    EXPECT_EQ(ui::desktop().running_threads(), 0);
}

TEST_F(Frame, FnmThatCannotBeCreatedEndsTheProgramWithMessage12) {
    // Points the environment at a folder that does not exist, so FNM.DAT cannot be created there;
    // the message names the full path.
    ScopedEnvironment elsewhere(Environment{&fs_, "no/such/folder"});
    ASSERT_EQ(driver_.call(kMainFrameProcedure), "");
    auto d = driver_.dialog();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(ui::utf8(d->box.title), "Ошибка создания файла");
    EXPECT_NE(ui::utf8(d->box.text).find("no/such/folder/FNM.DAT"), std::string::npos);
    ASSERT_EQ(driver_.answer("ok"), "");
    // Exactly one program ending is recorded after OK.
    EXPECT_EQ(ended_, 1);
    EXPECT_TRUE(driver_.windows().empty());
}

}  // namespace
}  // namespace fb::app
