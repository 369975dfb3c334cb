// The balance request and the sheet, driven as a person would: the request's
// start-up and buttons, the date checks, the calendar, the build and the
// sheet it starts on its own thread (header, rows, totals, the account's
// name, the locator), and the sheet closing itself after a failed request.
#include "reports/balance_sheet.h"

#include "dictionary/globals.h"
#include "platform/clock.h"
#include "reports/balance_fixture.h"

namespace fb::reports {
namespace {

// Runs the windows through the inherited driver_, with today pinned by a manual clock that is
// installed for the whole test.
class BalanceSheet : public BalanceTest {
  protected:
    // Today is Thursday 5 March 2026.
    BalanceSheet() : clock_({2026, 3, 5, 10, 0, 0, 0}), scoped_clock_(clock_) {}

    // Whether a window of this procedure is open.
    bool open(const std::string& procedure) {
        // Walks every window the driver lists, so it also finds the sheet, which runs on a thread
        // of its own.
        for (const ui::ViewPtr& v : driver_.windows())
            if (v->procedure == procedure) return true;
        return false;
    }
    // Types the dates into the request and presses the build button.
    void build(const std::string& from, const std::string& to) {
        // Each step expects an empty result from the driver. A date the field refuses still types
        // with "", and shows up in the field's refused list instead.
        ASSERT_EQ(driver_.type("?DATA1", from), "");
        ASSERT_EQ(driver_.type("?DATA2", to), "");
        ASSERT_EQ(driver_.press("Рассчитать баланс"), "");
    }
    // The small plan and books of the sheet's window tests.
    void books() {
        // From 1 to 28 February these books give 10 an opening of 1000, a credit of 300.5 +
        // 1234567.25 = 1234867.75 and a closing of -1233867.75.
        account("10", "А", "RUR", "Касса");
        account("20", "П", "RUR", "Капитал семьи");
        account("30", "А", "RUR", "Расходы на жизнь");
        operations({{day(10, 1, 2026), "10", "20", 1000},
                    {day(15, 2, 2026), "30", "10", 300.5},
                    {day(20, 2, 2026), "30", "10", 1234567.25}});
    }

    // Declared before scoped_clock_, which is built from it, because members are constructed in
    // declaration order.
    platform::ManualClock clock_;
    platform::ScopedClock scoped_clock_;
};

TEST_F(BalanceSheet, TheRequestStartsClearWithItsButtons) {
    // The globals are left dirty first, to show that opening the request clears DATA1, DATA2 and
    // REPORT_ERROR.
    dict::globals().DATA1 = day(1, 1, 2020);
    dict::globals().DATA2 = day(1, 1, 2021);
    dict::globals().REPORT_ERROR = 1;
    ASSERT_EQ(driver_.call(kBalMenProcedure), "");
    ASSERT_EQ(procedure(), kBalMenProcedure);
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Балансы, отчеты");
    EXPECT_EQ(dict::globals().DATA1.load(), 0);
    EXPECT_EQ(dict::globals().DATA2.load(), 0);
    EXPECT_EQ(dict::globals().REPORT_ERROR.load(), 0);
    for (const char* blank : {"?DATA1", "?DATA2", "?NN_B", "?MESSAGE1"})
        EXPECT_EQ(driver_.text(blank), "") << blank;
    EXPECT_EQ(driver_.text("?DATA1:Prompt"), "Оборотно-сальдовая ведомость(баланс) с :");
    EXPECT_EQ(driver_.text("?DATA2:Prompt"), "по:");
    EXPECT_FALSE(driver_.visible("&OK"));
    for (const char* shown : {"Рассчитать баланс", "&Закрыть", "&Help", "?Calendar1", "?Calendar2"})
        EXPECT_TRUE(driver_.visible(shown)) << shown;
    ASSERT_EQ(driver_.find("?Calendar1")->tooltip.size(), 1u);
    EXPECT_EQ(ui::utf8(driver_.find("?Calendar1")->tooltip[0]), "Вставится автоматически");
    expect_no_buttons_overlap();
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(procedure(), "");
}

TEST_F(BalanceSheet, CalendarButtonsFillTheirDates) {
    ASSERT_EQ(driver_.call(kBalMenProcedure), "");
    struct Case {
        const char* button;
        // A zero day makes the case cancel the calendar, which must leave both fields as they
        // were.
        int d, m, y;  // 0: cancelled
        const char *from, *to;
    } cases[] = {
        {"?Calendar1", 1, 2, 2026, "1/02/2026", ""},
        {"?Calendar2", 28, 2, 2026, "1/02/2026", "28/02/2026"},
        {"?Calendar1", 0, 0, 0, "1/02/2026", "28/02/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_EQ(driver_.press(c.button), "");
        ASSERT_EQ(procedure(), ui::kCalendarWindowProcedure);
        EXPECT_EQ(ui::utf8(driver_.current()->caption), "Выбрать дату");
        ASSERT_EQ(c.d ? driver_.date(c.d, c.m, c.y) : driver_.cancel(), "");
        ASSERT_EQ(procedure(), kBalMenProcedure);
        EXPECT_EQ(driver_.text("?DATA1"), c.from);
        EXPECT_EQ(driver_.text("?DATA2"), c.to);
    }
    // The pick reaches the global as a day number, not only the field's text.
    EXPECT_EQ(dict::globals().DATA2.load(), day(28, 2, 2026));
}

TEST_F(BalanceSheet, WrongDatesShowTheMessageAndNoSheetButTheRowsAreBuilt) {
    books();
    ASSERT_EQ(driver_.call(kBalMenProcedure), "");
    struct Case {
        const char *from, *to;
        bool sheet;
    } cases[] = {
        {"", "", false},
        {"1.2.2026", "", false},
        {"", "28.2.2026", false},
        {"28.2.2026", "1.2.2026", false},
        {"15.2.2026", "15.2.2026", true},  // one day
        {"1.2.2026", "28.2.2026", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        build(c.from, c.to);
        EXPECT_EQ(open(kBalTabProcedure), c.sheet);
        EXPECT_EQ(dict::globals().REPORT_ERROR.load(), c.sheet ? 0 : 1);
        // The count of operations is blank once every build has finished, failed dates included.
        EXPECT_EQ(driver_.text("?NN_B"), "");
        if (c.sheet) {
            // Switches to the sheet, closes it and returns to the request, whose message line is
            // then clear.
            ASSERT_EQ(driver_.window(kBalTabProcedure), "");
            ASSERT_EQ(driver_.press("&Закрыть"), "");
            ASSERT_EQ(driver_.window(""), "");
            ASSERT_EQ(procedure(), kBalMenProcedure);
            EXPECT_EQ(driver_.text("?MESSAGE1"), "");
        } else {
            EXPECT_EQ(driver_.text("?MESSAGE1"), "Ошибка в датах !!!!!");
            // After the date message the focus is back on the build button.
            EXPECT_TRUE(driver_.has_focus("?Build"));
        }
    }
    // A date that does not read stays on screen with the reason; nothing is built.
    ASSERT_EQ(driver_.type("?DATA1", "31.02.2026"), "");
    EXPECT_FALSE(driver_.find("?DATA1")->refused.empty());
    ASSERT_EQ(driver_.press("Рассчитать баланс"), "");
    EXPECT_EQ(driver_.text("?DATA1"), "31.02.2026");
    EXPECT_TRUE(driver_.has_focus("?DATA1"));
    EXPECT_FALSE(open(kBalTabProcedure));
    // The end before the start: every row rebuilt, opening and closing alike.
    build("28.2.2026", "1.2.2026");
    // With from = 28 Feb and to = 1 Feb, only the 10 January operation is not after the end. It is
    // before the start, so it goes into the opening and closing balances. Account 30's operations
    // fall after the end, so 30 gets no row.
    EXPECT_EQ(rows(), (std::vector<BalanceRow>{
                          row("А", "10", {1000, 1000, 1000, 0, 0, 0, 0, 0, 0, 1000, 1000, 1000}),
                          row("П", "20", {1000, 1000, 1000, 0, 0, 0, 0, 0, 0, 1000, 1000, 1000})}));
}

TEST_F(BalanceSheet, TheSheetShowsItsRowsTotalsAndTheAccountsName) {
    books();
    ASSERT_EQ(driver_.call(kBalMenProcedure), "");
    build("1.2.2026", "28.2.2026");
    ASSERT_EQ(driver_.window(kBalTabProcedure), "");
    ASSERT_EQ(procedure(), kBalTabProcedure);
    // Its own thread: the request takes input beside it.
    EXPECT_NE(driver_.current()->thread, driver_.windows().front()->thread);
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Оборотно-сальдовая ведомость(баланс) ");
    EXPECT_EQ(driver_.text("?DATA1:Prompt"), "Оборотно-сальдовая ведомость с :");
    EXPECT_EQ(driver_.text("?DATA1"), "1/02/2026");
    EXPECT_EQ(driver_.text("?DATA2"), "28/02/2026");
    EXPECT_EQ(driver_.text("?Tab:1"), "Баланс");

    std::vector<std::string> headers;
    for (const ui::Column& c : driver_.find("?Browse:1")->columns)
        headers.push_back(ui::utf8(c.header));
    // Fourteen browse columns, type and number followed by the twelve amounts in BalanceRow order.
    EXPECT_EQ(headers,
              (std::vector<std::string>{
                  "Тип", "Счет", "Вход.ост(вал)", "Вход.ост(руб)", "Вход.ост(итг)", "Обр-деб(вал)",
                  "Обр-деб(руб)", "Обр-деб(итг)", "Обр-кред(вал)", "Обр-кред(руб)", "Обр-кре(итг)",
                  "Исх-ост(вал)", "Исх-ост(руб)", "Исх-ост(итг)"}));
    // Blank for zero, a minus for negatives, no thousands separators.
    EXPECT_EQ(driver_.rows(),
              (std::vector<std::vector<std::string>>{
                  {"А", "10", "1000.00", "1000.00", "1000.00", "", "", "", "1234867.75",
                   "1234867.75", "1234867.75", "-1233867.75", "-1233867.75", "-1233867.75"},
                  {"А", "30", "", "", "", "1234867.75", "1234867.75", "1234867.75", "", "", "",
                   "1234867.75", "1234867.75", "1234867.75"},
                  {"П", "20", "1000.00", "1000.00", "1000.00", "", "", "", "", "", "", "1000.00",
                   "1000.00", "1000.00"}}));
    // The totals: active rows only under "АКТИВ:", passive ones under "ПАССИВ:".
    EXPECT_TRUE(driver_.visible("АКТИВ:"));
    EXPECT_TRUE(driver_.visible("ПАССИВ:"));
    // Active totals are 10 and 30 summed. Opening is 1000 + 0, debit comes from 30 and credit from
    // 10 (1234867.75 each), and closing is -1233867.75 + 1234867.75 = 1000. The passive side has
    // no turnovers, so those fields are blank.
    struct Total {
        const char* use;
        const char* shown;
    } totals[] = {
        {"?OST_VT", "1000.00"},     {"?OST_VRT", "1000.00"},     {"?OST_VET", "1000.00"},
        {"?OB_DEBT", "1234867.75"}, {"?OB_KRERT", "1234867.75"}, {"?OST_IT", "1000.00"},
        {"?OST_IET", "1000.00"},    {"?OST_VTK", "1000.00"},     {"?OB_DEBTK", ""},
        {"?OB_KRETK", ""},          {"?OST_ITK", "1000.00"},     {"?OST_IETK", "1000.00"},
    };
    for (const Total& t : totals)
        EXPECT_EQ(driver_.text(t.use), t.shown) << t.use;
    // The name of the highlighted row's account.
    EXPECT_EQ(driver_.text("?N_DEB"), "Касса");
    // Rows are sorted by type, then number (А 10, А 30, П 20), so the third row is account 20.
    ASSERT_EQ(driver_.select(3), "");
    EXPECT_EQ(driver_.text("?N_DEB"), "Капитал семьи");
    ASSERT_EQ(driver_.select(2), "");
    EXPECT_EQ(driver_.text("?N_DEB"), "Расходы на жизнь");
    // The locator on the type.
    ASSERT_EQ(driver_.focus("?Browse:1"), "");
    // From the first row, typing the type moves the selection to the first row of that type.
    ASSERT_EQ(driver_.key("Home"), "");
    ASSERT_EQ(driver_.type("?Browse:1", "П"), "");
    EXPECT_EQ(driver_.find("?Browse:1")->rows.at(driver_.find("?Browse:1")->selected).at(1), "20");
    EXPECT_EQ(driver_.text("?N_DEB"), "Капитал семьи");
    // Close and help only.
    for (const char* hidden : {"?Select", "?View", "?Insert", "?Change", "?Delete"})
        EXPECT_FALSE(driver_.visible(hidden)) << hidden;
    // Of the browse buttons only Close and Help remain.
    EXPECT_TRUE(driver_.visible("&Help"));
    expect_no_buttons_overlap();
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_FALSE(open(kBalTabProcedure));
}

// Called directly, the sheet reads REPORT_ERROR itself. At 1 it closes before it can be seen, and
// at 0 the same dates open it.
TEST_F(BalanceSheet, TheSheetClosesAtOnceAfterAFailedRequest) {
    books();
    dict::globals().DATA1 = day(1, 2, 2026);
    dict::globals().DATA2 = day(28, 2, 2026);
    dict::globals().REPORT_ERROR = 1;
    ASSERT_EQ(driver_.call(kBalTabProcedure), "");
    EXPECT_FALSE(open(kBalTabProcedure));
    dict::globals().REPORT_ERROR = 0;
    ASSERT_EQ(driver_.call(kBalTabProcedure), "");
    EXPECT_TRUE(open(kBalTabProcedure));
}

}  // namespace
}  // namespace fb::reports
