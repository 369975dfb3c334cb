/*
 * Runs procedure windows through a headless driver: each test registers a procedure by name, the
 * driver calls it, and the procedure runs its own build, accept loop and close on its thread while
 * the test types, presses, picks tabs, answers dialogs and ticks timers. The form procedure logs
 * every event it handles into Form::events and writes outcomes into Form fields, so tests check
 * both the bound variables and the text the driver reads off the published view. Driver calls
 * return an empty string on success and an error text otherwise, and the tests compare that text
 * exactly.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include "ui/ask.h"
#include "ui/desktop.h"
#include "ui/headless_driver.h"
#include "ui/procedure.h"
#include "ui/text.h"

namespace fb::ui {
namespace {

// A small form: an amount through a number picture, a name, a check box, an
// option bound to a number, two tabs, a hidden and a disabled button, and a
// button that asks a question and writes the answer into a message line.
struct Form {
    // Starts at zero so the "b" in the amount picture leaves the entry blank on first display.
    double amount = 0;
    std::string name = ansi("Иван");
    int flag = 0;
    // Starts at 2 so the option first shows its second radio, which TabsChecksAndOptions checks
    // before pressing "1".
    int sign = 2;
    std::string message;
    std::vector<std::string> events;
};

void form_procedure(Form& f) {
    Window w("form_demo", ansi("Проба"));
    int msg = w.add(ControlKind::Display, "?MESSAGE1");
    w.bind(msg, bind(f.message), "s60");
    int sheet = w.add(ControlKind::Sheet, "?SHEET");
    // Tabs are children of the sheet, and their order among its tabs gives their index: tab1 is
    // index 0 and tab2 is index 1, compared with the sheet's chosen tab.
    int tab1 = w.add(ControlKind::Tab, "?TAB1", ansi("Первая"), {}, sheet);
    int tab2 = w.add(ControlKind::Tab, "?TAB2", ansi("Вторая"), {}, sheet);
    // Sits on tab1, so it is visible only while the sheet's tab 0 is chosen.
    int amount = w.add(ControlKind::Entry, "?AMOUNT", {}, {}, tab1);
    w.bind(amount, bind(f.amount), "n-_15.2b");
    int name = w.add(ControlKind::Entry, "?NAME", {}, {}, tab1);
    w.bind(name, bind(f.name), "s20");
    int flag = w.add(ControlKind::Check, "?FLAG", ansi("Флаг"), {}, tab2);
    w.bind(flag, bind(f.flag));
    int option = w.add(ControlKind::Option, "?SIGN", ansi("Признак"), {}, tab2);
    w.bind(option, bind(f.sign));
    // With no value given a radio sets its caption, so pressing "1" stores 1 into f.sign.
    w.add_radio(option, "1");
    w.add_radio(option, "2");
    int hidden = w.add(ControlKind::Button, "?HIDDEN", ansi("Скрытая"));
    w.hide(hidden);
    int off = w.add(ControlKind::Button, "?OFF", ansi("Недоступная"));
    w.disable(off);
    int ask = w.add(ControlKind::Button, "?ASK", ansi("Спросить"));
    int close = w.add(ControlKind::Button, "?CLOSE", ansi("&Закрыть"));
    // Shows the bound values before the first accept(), so the first published view already holds
    // them.
    w.display();
    while (auto e = w.accept()) {
        switch (e->kind) {
            case EventKind::Opened:
                f.events.push_back("opened");
                break;
            case EventKind::Selected:
                f.events.push_back("selected " + w.control(e->control).use);
                break;
            case EventKind::NewSelection:
                f.events.push_back("new selection " + w.control(e->control).use + " " +
                                   std::to_string(w.control(e->control).tab));
                break;
            case EventKind::Accepted:
                f.events.push_back("accepted " + w.control(e->control).use);
                // Hidden and disabled buttons must never reach the loop;
                // HiddenAndDisabledControlsTakeNoInput checks that the message stays empty.
                if (e->control == hidden || e->control == off) f.message = "wrong";
                // By the time Accepted arrives the typed text has been read into f.amount, so
                // typing "5000" sets the message and moves the focus to ?NAME.
                if (e->control == amount && f.amount >= 5000) {
                    f.message = ansi("Слишком много");
                    w.select(name);
                }
                if (e->control == ask) {
                    dict::MessageBoxRequest r;
                    r.title = ansi("Вопрос");
                    r.text = ansi("Продолжить?");
                    r.buttons = static_cast<unsigned>(dict::MessageButton::Yes) |
                                static_cast<unsigned>(dict::MessageButton::No);
                    // show() blocks this procedure thread until the driver answers, which is why
                    // the window takes no input meanwhile.
                    auto answer = dict::message_box_host()->show(r);
                    f.message = answer == dict::MessageButton::Yes ? "yes" : "no";
                }
                // After close() the next accept() returns nothing, the loop ends and the Window's
                // destructor closes it.
                if (e->control == close) w.close();
                // Redisplays so a message written above reaches the screen before the next wait.
                w.display();
                break;
            case EventKind::CloseRequest:
                f.events.push_back("close request");
                // refuse_close() must run before the next accept(); with the flag on the window
                // stays open.
                if (f.flag) w.refuse_close();
                break;
            default:
                break;
        }
    }
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registered per test so each driver call runs form_procedure against this fixture's fresh
        // Form.
        register_procedure("form_demo", [this](const std::string&) { form_procedure(form); });
    }
    void TearDown() override { unregister_procedure("form_demo"); }
    Form form;
    HeadlessDriver d;
};

TEST_F(WindowTest, TypingGoesThroughThePicture) {
    ASSERT_EQ(d.call("form_demo"), "");
    EXPECT_EQ(d.text("?AMOUNT"), "");  // zero shows blank ("b")
    EXPECT_EQ(d.text("?NAME"), "Иван");
    ASSERT_EQ(d.type("?AMOUNT", "12.345"), "");
    // 12.345 read through two decimals becomes 12.35, and the entry shows it back that way.
    EXPECT_DOUBLE_EQ(form.amount, 12.35);  // read through "n-_15.2b": two decimals
    EXPECT_EQ(d.text("?AMOUNT"), "12.35");
    ASSERT_EQ(d.type("?AMOUNT", "1,234.5"), "");
    EXPECT_DOUBLE_EQ(form.amount, 1234.5);
    EXPECT_EQ(d.text("?AMOUNT"), "1234.50");  // "_" fill: no thousands commas
    ASSERT_EQ(d.type("?AMOUNT", "-7"), "");
    EXPECT_EQ(form.amount, -7);
    EXPECT_EQ(d.text("?AMOUNT"), "-7.00");
    // Letters do not read as a number: the variable keeps its value, the screen what was
    // typed, marked with the reason; the focus stays and nothing is accepted.
    ASSERT_EQ(d.type("?AMOUNT", "abc"), "");
    // "abc" does not read as a number, so the last good value -7 stays in the variable.
    EXPECT_EQ(form.amount, -7);
    EXPECT_EQ(d.text("?AMOUNT"), "abc");
    EXPECT_EQ(utf8(d.find("?AMOUNT")->refused),
              "Введите число (не длиннее 15 знаков, 2 знака после точки)");
    EXPECT_TRUE(d.has_focus("?AMOUNT"));
    ASSERT_EQ(d.type("?AMOUNT", "-7"), "");
    // Typing text that reads clears the refused mark.
    EXPECT_EQ(d.find("?AMOUNT")->refused, "");
    ASSERT_EQ(d.type("?NAME", "Пётр Ильич"), "");
    EXPECT_EQ(form.name, ansi("Пётр Ильич"));
    // Five types into ?AMOUNT give four Accepted events, because "abc" is refused; only the first
    // type of each entry brings a Selected.
    std::vector<std::string> expected = {"opened",           "selected ?AMOUNT", "accepted ?AMOUNT",
                                         "accepted ?AMOUNT", "accepted ?AMOUNT", "accepted ?AMOUNT",
                                         "selected ?NAME",   "accepted ?NAME"};
    EXPECT_EQ(form.events, expected);
}

TEST_F(WindowTest, HiddenAndDisabledControlsTakeNoInput) {
    ASSERT_EQ(d.call("form_demo"), "");
    EXPECT_FALSE(d.visible("?HIDDEN"));
    EXPECT_TRUE(d.visible("?OFF"));
    EXPECT_FALSE(d.enabled("?OFF"));
    EXPECT_EQ(d.press("?HIDDEN"), "?HIDDEN is hidden");
    // A control named by its caption is reported by its use name.
    EXPECT_EQ(d.press("Недоступная"), "?OFF is disabled");
    EXPECT_EQ(d.press("?NOSUCH"), "no control ?NOSUCH in form_demo");
    EXPECT_EQ(d.text("?MESSAGE1"), "");
    // Controls on the second tab are not visible until it is chosen.
    EXPECT_FALSE(d.visible("?FLAG"));
    EXPECT_EQ(d.press("?FLAG"), "?FLAG is hidden");
}

TEST_F(WindowTest, FocusFollowsTheProcedure) {
    ASSERT_EQ(d.call("form_demo"), "");
    ASSERT_EQ(d.type("?AMOUNT", "5000"), "");
    EXPECT_EQ(d.text("?MESSAGE1"), "Слишком много");
    EXPECT_TRUE(d.has_focus("?NAME"));
    EXPECT_FALSE(d.has_focus("?AMOUNT"));
}

TEST_F(WindowTest, TabsChecksAndOptions) {
    ASSERT_EQ(d.call("form_demo"), "");
    // The sheet has two tabs, so tab 3 is refused and tab(2) chooses the second one, index 1.
    EXPECT_EQ(d.tab(3), "no tab 3");
    ASSERT_EQ(d.tab(2), "");
    EXPECT_TRUE(d.visible("?FLAG"));
    EXPECT_FALSE(d.visible("?AMOUNT"));
    EXPECT_EQ(d.text("?SIGN"), "2");
    ASSERT_EQ(d.press("1"), "");  // a radio by its caption
    EXPECT_EQ(form.sign, 1);
    EXPECT_EQ(d.text("?SIGN"), "1");
    ASSERT_EQ(d.press("?FLAG"), "");
    EXPECT_EQ(form.flag, 1);
    EXPECT_EQ(d.text("?FLAG"), "1");
    // Pressing the tab that is already chosen leaves the last logged event unchanged; pressing the
    // first one logs index 0.
    ASSERT_EQ(d.press("Вторая"), "");  // pressing the tab that is chosen keeps it
    ASSERT_EQ(d.press("Первая"), "");
    EXPECT_TRUE(d.visible("?AMOUNT"));
    EXPECT_EQ(form.events.back(), "new selection ?SHEET 0");
}

TEST_F(WindowTest, MessageBoxWaitsForTheAnswer) {
    ASSERT_EQ(d.call("form_demo"), "");
    ASSERT_EQ(d.press("Спросить"), "");
    auto box = d.dialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(utf8(box->box.title), "Вопрос");
    // show() renders the desktop as JSON, including the open dialog and its title.
    EXPECT_NE(d.show().find("\"dialog\":{\"kind\":\"message\",\"title\":\"Вопрос\""),
              std::string::npos);
    // The window's thread waits: its window takes no input meanwhile.
    EXPECT_EQ(d.press("Спросить"), "no window takes input");
    // An answer must name one of the box's buttons; this box has only Yes and No.
    EXPECT_EQ(d.answer("ok"), "the message box has no button ok");
    ASSERT_EQ(d.answer("no"), "");
    EXPECT_EQ(d.text("?MESSAGE1"), "no");
    ASSERT_EQ(d.press("Спросить"), "");
    ASSERT_EQ(d.answer("yes"), "");
    EXPECT_EQ(d.text("?MESSAGE1"), "yes");
    EXPECT_FALSE(d.dialog());
}

TEST_F(WindowTest, CloseRequestCanBeRefused) {
    ASSERT_EQ(d.call("form_demo"), "");
    ASSERT_EQ(d.tab(2), "");
    ASSERT_EQ(d.press("?FLAG"), "");  // the procedure refuses to close while the flag is on
    // cancel() asks to close; with the flag on the procedure refuses, and Esc does the same.
    ASSERT_EQ(d.cancel(), "");
    EXPECT_EQ(d.windows().size(), 1u);
    ASSERT_EQ(d.key("Esc"), "");
    EXPECT_EQ(d.windows().size(), 1u);
    // Pressing the check again clears the flag, so the next close request is not refused.
    ASSERT_EQ(d.press("?FLAG"), "");
    ASSERT_EQ(d.cancel(), "");
    EXPECT_TRUE(d.windows().empty());
    EXPECT_EQ(d.press("?FLAG"), "no window takes input");
}

TEST(WindowTimer, TicksReachTheLoopAndStatusZonesShow) {
    int ticks = 0;
    register_procedure("clock", [&](const std::string&) {
        Window w("Main", ansi("Часы"));
        // Two zones, 120 wide and the rest; set_status(2, ...) writes the second one, status[1] in
        // the view.
        w.set_status_zones({120, -1});
        w.set_timer(0);
        // An interval of 0 lies outside 1..100, so the timer is set to 100 hundredths, one second.
        if (w.timer() < 1 || w.timer() > 100) w.set_timer(100);
        while (auto e = w.accept())
            if (e->kind == EventKind::Timer) w.set_status(2, std::to_string(++ticks));
    });
    HeadlessDriver d;
    ASSERT_EQ(d.call("clock"), "");
    ASSERT_EQ(d.tick(), "");
    ASSERT_EQ(d.tick(), "");
    EXPECT_EQ(ticks, 2);  // headless timers tick only when told
    ASSERT_EQ(d.current()->status.size(), 2u);
    EXPECT_EQ(d.current()->status[1].text, "2");
    EXPECT_NE(d.show().find("\"status\":[\"\",\"2\"]"), std::string::npos) << d.show();
    unregister_procedure("clock");
}

TEST_F(WindowTest, CloseButtonEndsTheProcedureThread) {
    ASSERT_EQ(d.call("form_demo"), "");
    ASSERT_EQ(d.press("&Закрыть"), "");
    EXPECT_TRUE(d.windows().empty());
    // Closing through the button ends the loop, so no procedure thread is left running.
    EXPECT_EQ(desktop().running_threads(), 0);
}

}  // namespace
}  // namespace fb::ui
