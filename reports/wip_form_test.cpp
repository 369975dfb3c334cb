// The request window wip_form over real data files, with the real accounts
// lists and calendar: its start-up, the pickers' hand-overs and the names
// they show, the calendar buttons, the checks of the three report buttons
// with their messages, REPORT_ERROR and focus, and the report windows it
// starts (stand-ins for the positions and the liquidity windows).
#include "reports/wip_form.h"

#include <gtest/gtest.h>

#include <atomic>

#include "reports/statement_fixture.h"
#include "ui/desktop.h"
#include "ui/request.h"
#include "ui/window.h"

namespace fb::reports {
namespace {

using dict::FileId;

// What the stand-ins saw when they started.
std::atomic<int> g_positions_flag{-1}, g_positions_thread{0}, g_liquidity_thread{0};

class WipForm : public StatementTest {
  protected:
    WipForm() {
        g_positions_flag = -1;
        g_positions_thread = g_liquidity_thread = 0;
        // The positions window reads the flag as it starts, on a thread of its own.
        ui::register_procedure("poz_tab", [](const std::string&) {
            g_positions_flag = dict::globals().REPORT_ERROR.load();
            g_positions_thread = ui::desktop().thread_number();
        });
        // The liquidity window: a window of its own on the caller's thread.
        ui::register_procedure("Lik_form", [](const std::string&) {
            g_liquidity_thread = ui::desktop().thread_number();
            ui::Window w("Lik_form", ui::ansi("Показатели ликвидности семьи"));
            while (w.accept()) {
            }
        });
    }
    ~WipForm() override {
        ui::unregister_procedure("poz_tab");
        ui::unregister_procedure("Lik_form");
    }

    // An empty string from the driver means the call raised no error; the form must then be the
    // current procedure.
    void open() {
        ASSERT_EQ(driver_.call(kWipFormProcedure), "");
        ASSERT_EQ(procedure(), kWipFormProcedure);
    }
    // Entries are blank-padded, so the text is trimmed before it is compared.
    std::string message(const char* use) { return std::string(ui::trim_right(driver_.text(use))); }
};

TEST_F(WipForm, OpensWithTheParametersClearedAndTheAccountsListsForPicking) {
    dict::Globals& g = dict::globals();
    // Every value set here is one start_up must clear when the window opens, or must reset to its
    // opening value.
    g.K_SBYD.set("10");
    g.K_SBYK.set("20");
    g.TYP_D.set(ui::ansi("П"));
    g.N_SHE.set("x");
    g.DATA1 = day(2025, 3, 1);
    g.DATA2 = day(2025, 3, 2);
    g.K_USD = 30;
    g.K_CHF = 1;
    g.PICK_GTV = 5;
    g.PICK_STR = 6;
    g.LIST_MODE_SBY = 1;
    open();
    EXPECT_EQ(ui::utf8(driver_.current()->caption), "Различные отчеты(выписки по счетам)");
    for (const char* use : {"?DATA1", "?DATA2", "?K_SBYD", "?K_SBYK", "?NAME_SH", "?NAME_KOR",
                            "?K_USD", "?K_CHF", "?MESSAGE1", "?MESSAGE2", "?N_W"})
        EXPECT_EQ(message(use), "") << use;
    EXPECT_EQ(g.TYP_D.get(), " ");
    // A cleared N_SHE holds 200 spaces, not an empty string.
    EXPECT_EQ(g.N_SHE.get(), std::string(200, ' '));
    EXPECT_EQ(g.K_USD.load(), 0);
    EXPECT_EQ(g.PICK_GTV.load(), 0u);
    EXPECT_EQ(g.PICK_STR.load(), 0u);
    EXPECT_EQ(g.LIST_MODE_SBY.load(), 2);
    // OK is hidden, so only Close and Help are left to lay out.
    EXPECT_FALSE(driver_.visible("&OK"));
    EXPECT_TRUE(driver_.visible("&Закрыть"));
    EXPECT_TRUE(driver_.visible("&Help"));
    ASSERT_EQ(driver_.find("?CalendarDATA1")->tooltip.size(), 1u);
    EXPECT_EQ(ui::utf8(driver_.find("?CalendarDATA1")->tooltip[0]), "Вставится автоматически");
    expect_no_buttons_overlap();
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(procedure(), "");
}

// The plan's rows are 10, 20 and 30 in list order, so select(2) is account 20 and select(3) is
// account 30.
TEST_F(WipForm, PickedOrTypedAccountsShowTheirNamesAndTheStatementsType) {
    open();
    ASSERT_EQ(driver_.press("?PickK_SBYD"), "");
    ASSERT_EQ(procedure(), "sby_tab");
    EXPECT_TRUE(driver_.visible("&Выбрать"));  // opened for picking
    ASSERT_EQ(driver_.select(2), "");          // "20", after "10"
    ASSERT_EQ(driver_.press("&Выбрать"), "");
    ASSERT_EQ(procedure(), kWipFormProcedure);
    EXPECT_EQ(message("?K_SBYD"), "20");
    EXPECT_EQ(message("?NAME_SH"), "Кредит банка");
    EXPECT_EQ(dict::globals().TYP_D.get(), ui::ansi("П"));

    ASSERT_EQ(driver_.press("?PickK_SBYK"), "");
    ASSERT_EQ(procedure(), "sby_tabk");
    ASSERT_EQ(driver_.select(3), "");
    ASSERT_EQ(driver_.press("&Выбрать"), "");
    ASSERT_EQ(procedure(), kWipFormProcedure);
    EXPECT_EQ(message("?K_SBYK"), "30");
    EXPECT_EQ(message("?NAME_KOR"), "Валютный счет");
    // The correspondent's hand-over does not disturb the debit number, because each list writes
    // only its own field.
    EXPECT_EQ(message("?K_SBYD"), "20");  // the other hand-over stays
    EXPECT_EQ(std::string(ui::trim_right(dict::globals().N_KOR.get())), ui::ansi("Валютный счет"));
    EXPECT_EQ(std::string(ui::trim_right(dict::globals().N_SHE.get())), ui::ansi("Кредит банка"));

    // Typed: the name follows; a number the plan lacks shows none.
    struct Case {
        const char *typed, *name, *type;
    } cases[] = {{"10", "Касса", "А"}, {"77", "", "А"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(driver_.type("?K_SBYD", c.typed), "");
        EXPECT_EQ(message("?NAME_SH"), c.name);
        EXPECT_EQ(dict::globals().TYP_D.get(), ui::ansi(c.type));
    }
    // Cancelling the list leaves the number as it was.
    ASSERT_EQ(driver_.press("?PickK_SBYD"), "");
    ASSERT_EQ(driver_.press("&Закрыть"), "");
    EXPECT_EQ(message("?K_SBYD"), "77");
}

TEST_F(WipForm, CalendarButtonsPutThePickedDateIntoTheirOwnField) {
    open();
    // This typed date decides the month the first calendar opens on: June 2024.
    ASSERT_EQ(driver_.type("?DATA1", "5.6.2024"), "");
    struct Case {
        const char* button;
        const char* title;  // the month the calendar opens on
        int d, m, y;        // picked; 0: cancelled
        const char *data1, *data2;
    } cases[] = {
        {"?CalendarDATA1", "Июнь 2024", 10, 3, 2025, "10/03/2025", ""},
        {"?CalendarDATA1", "Март 2025", 0, 0, 0, "10/03/2025", ""},
        {"?CalendarDATA2", "Март 2025", 20, 3, 2025, "10/03/2025", "20/03/2025"},
    };
    // The cancelled case opens on March 2025 because the first pick already moved DATA1; its value
    // survives the cancel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (std::string(c.button) == "?CalendarDATA2") {
            // DATA2 is typed first so the second calendar also opens on March 2025.
            ASSERT_EQ(driver_.type("?DATA2", "1.3.2025"), "");
        }
        ASSERT_EQ(driver_.press(c.button), "");
        ASSERT_EQ(procedure(), "Calendar");
        EXPECT_EQ(ui::utf8(driver_.current()->caption), "Выбрать дату");
        EXPECT_EQ(driver_.text("?TITLE"), c.title);
        ASSERT_EQ(c.d ? driver_.date(c.d, c.m, c.y) : driver_.cancel(), "");
        ASSERT_EQ(procedure(), kWipFormProcedure);
        EXPECT_EQ(message("?DATA1"), c.data1);
        if (*c.data2) {
            EXPECT_EQ(message("?DATA2"), c.data2);
        }
    }
    EXPECT_EQ(dict::globals().DATA1.load(), day(2025, 3, 10));
    EXPECT_EQ(dict::globals().DATA2.load(), day(2025, 3, 20));
}

// Each case retypes all three entries, so no value from the previous case carries over.
TEST_F(WipForm, TheStatementsChecksSayWhatIsWrongAndNoStatementOpens) {
    struct Case {
        const char *from, *to, *account;
        const char* message;  // "" the statement opens
    } cases[] = {
        {"", "", "", "Не задан счет !!!!!"},  // replaces the date message
        {"", "20.03.2025", "10", "Ошибка в датах !!!!!"},
        {"10.03.2025", "", "10", "Ошибка в датах !!!!!"},
        {"20.03.2025", "10.03.2025", "10", "Ошибка в датах !!!!!"},
        {"10.03.2025", "20.03.2025", "", "Не задан счет !!!!!"},
        {"10.03.2025", "20.03.2025", "77", "Счета нет в плане счетов !!!!!"},
        {"20.03.2025", "10.03.2025", "77", "Счета нет в плане счетов !!!!!"},
        {"10.03.2025", "10.03.2025", "10", ""},  // one day is a range
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to + " " + c.account);
        ASSERT_EQ(driver_.type("?DATA1", c.from), "");
        ASSERT_EQ(driver_.type("?DATA2", c.to), "");
        ASSERT_EQ(driver_.type("?K_SBYD", c.account), "");
        // A refused statement leaves the form current, because wip_tab returns before showing
        // anything.
        ASSERT_EQ(driver_.press("Получить выписку"), "");
        if (*c.message) {
            EXPECT_EQ(procedure(), kWipFormProcedure);
            EXPECT_EQ(message("?MESSAGE1"), c.message);
            EXPECT_EQ(dict::globals().REPORT_ERROR.load(), 1);
            EXPECT_TRUE(driver_.has_focus("?Statement"));
        } else {
            ASSERT_EQ(procedure(), "wip_tab");
            EXPECT_EQ(dict::globals().REPORT_ERROR.load(), 0);
            // Closing the statement brings the form back with an empty message, since the checks
            // blank the message line before they run.
            ASSERT_EQ(driver_.press("&Закрыть"), "");
            ASSERT_EQ(procedure(), kWipFormProcedure);
            EXPECT_EQ(message("?MESSAGE1"), "");
            // read_sums sets N_W back to 0 once it has finished reading.
            EXPECT_EQ(message("?N_W"), "");  // back to 0 once the statement has read
        }
    }
}

// The four cases run in order on one window: no rate, JPY 0.5, JPY back to 0, then GBP 45.25, so
// each case's verdict depends on the rates typed before it.
TEST_F(WipForm, PositionsNeedOneRateAndStartOnAThreadOfTheirOwn) {
    open();
    const int own_thread = driver_.current()->thread;
    struct Case {
        const char* rate;  // typed ("" none)
        const char* value;
        const char* message;
        int flag;
    } cases[] = {
        {"", "", "Не заданы курсы валют !!!!!", 1},
        {"?K_JPY", "0.5", "", 0},
        {"?K_JPY", "0", "Не заданы курсы валют !!!!!", 1},
        {"?K_GBP", "45.25", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " " + c.value);
        if (*c.rate) {
            ASSERT_EQ(driver_.type(c.rate, c.value), "");
        }
        // A statement refused just before leaves the flag at 1: the positions
        // window sees the verdict of its own request all the same.
        ASSERT_EQ(driver_.press("Получить выписку"), "");
        ASSERT_EQ(dict::globals().REPORT_ERROR.load(), 1);
        g_positions_flag = -1;
        ASSERT_EQ(driver_.press("?Positions"), "");
        ASSERT_EQ(procedure(), kWipFormProcedure);
        EXPECT_EQ(message("?MESSAGE2"), c.message);
        EXPECT_EQ(dict::globals().REPORT_ERROR.load(), c.flag);
        EXPECT_EQ(g_positions_flag.load(), c.flag);
        // ui::start runs the positions window on a thread other than the form's.
        EXPECT_NE(g_positions_thread.load(), own_thread);
        if (c.flag == 1) {
            EXPECT_TRUE(driver_.has_focus("?Positions"));
        }
    }
    ASSERT_EQ(driver_.press("Расчет показателей ликвидности семьи"), "");
    ASSERT_EQ(procedure(), "Lik_form");
    // The liquidity window was called, so it shares the form's thread, and the form resumes only
    // after its cancel.
    EXPECT_EQ(g_liquidity_thread.load(), own_thread);
    ASSERT_EQ(driver_.cancel(), "");
    EXPECT_EQ(procedure(), kWipFormProcedure);
}

}  // namespace
}  // namespace fb::reports
