/*
 * Plays in-memory scripts through run_script against a demo procedure registered as "start", then
 * checks the JSON lines it prints and the single error line it stops on. The fixture registers the
 * procedure before each test and removes it after. run() empties both streams first, so each check
 * sees one script only. The demo window acts only on Accepted events and redisplays after each
 * one. After w.close() none of its windows stays open, so a show placed after the start button
 * prints nothing.
 */
#include "ui/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ui/ask.h"
#include "ui/procedure.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::ui {
namespace {

// A sign-in-like window: a code through "n3b", a password, a check button
// that shows the other button, a menu item that asks for a file and a date.
void demo_procedure(const std::string& argument) {
    // The entries write into code and password through their bindings, and the check button
    // compares them; a wrong pair sets code back to 0, which the second show prints as an empty
    // ?KOD text.
    int code = 0;
    // message starts as the call argument, so "call start" with a word shows that word in
    // ?MESSAGE, and a call without one leaves it empty.
    std::string password, message = argument;
    Window w("start", ansi("Ввод кода пользователя и пароля "));
    int menu = w.add(ControlKind::Menu, {}, ansi("Файл"));
    int pick = w.add(ControlKind::MenuItem, "?PICK", ansi("&Выбрать файл"), {}, menu);
    int msg = w.add(ControlKind::Display, "?MESSAGE");
    w.bind(msg, bind(message), "s30");
    w.add(ControlKind::Prompt, "?STRING1", ansi("Введите: Код пользователя:"));
    int kod = w.add(ControlKind::Entry, "?KOD");
    w.bind(kod, bind(code), "n3b");
    int parol = w.add(ControlKind::Entry, "?PAROL");
    w.bind(parol, bind(password), "s10");
    int check = w.add(ControlKind::Button, "?BUTTON2", ansi("Готово???"));
    int go = w.add(ControlKind::Button, "?BUTTON1", ansi("Запуск системы"));
    // The start button stays hidden until a correct pair is checked: pressing it at once stops the
    // script with "?BUTTON1 is hidden", and the first show lists it with visible and enabled both
    // false.
    w.hide(go);
    w.display();
    while (auto e = w.accept()) {
        if (e->kind != EventKind::Accepted) continue;
        if (e->control == check) {
            // Code 1 with password "x" swaps the buttons, hiding the check and showing the start
            // button, as the third show expects.
            if (code == 1 && password == "x") {
                message = ansi("Администратор");
                w.hide(check);
                w.unhide(go);
            } else {
                message = ansi("Ошибка в коде???");
                code = 0;
                w.select(kod);
            }
        } else if (e->control == go) {
            w.close();
        } else if (e->control == pick) {
            // The file dialog and then the calendar wait in turn, so a script answers them in that
            // order; a cancelled dialog gives an empty optional, printed as "-", so two cancels
            // leave "- -".
            auto file = ask_open_file(ansi("Фото"), "*.jpg");
            auto day = ask_date(ansi("Выбор даты"), {});
            // The chosen path goes through ansi() before it joins the message, as UTF-8 text does
            // before it enters the Windows-1251 model.
            message = (file ? ansi(*file) : std::string("-")) + " " +
                      (day ? std::to_string(day->day) + "." + std::to_string(day->month) + "." +
                                 std::to_string(day->year)
                           : std::string("-"));
        }
        // Redisplaying after each handled event is what puts the new message and the swapped
        // buttons into the next show.
        w.display();
    }
}

class ScriptRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override { register_procedure("start", demo_procedure); }
    void TearDown() override { unregister_procedure("start"); }
    // Both streams are emptied first, so each expectation sees the output and errors of one script
    // only.
    int run(const std::string& script) {
        std::istringstream in(script);
        out.str({});
        err.str({});
        return run_script(in, out, err);
    }
    std::ostringstream out, err;
};

TEST_F(ScriptRunnerTest, PlaysActionsAndShowsWindows) {
    ASSERT_EQ(run("# sign in\n"
                  "call start Привет\n"
                  "show\n"
                  "type ?KOD 7\n"
                  "press \"Готово???\"\n"
                  "show\n"
                  "type ?KOD 1\n"
                  "type ?PAROL x\n"
                  "press ?BUTTON2\n"
                  "show\n"
                  "press \"Запуск системы\"\n"
                  "show\n"),
              0)
        << err.str();
    std::vector<std::string> lines;
    std::istringstream o(out.str());
    for (std::string l; std::getline(o, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u) << out.str();  // the last show prints nothing: no window is open
    EXPECT_NE(
        lines[0].find("{\"procedure\":\"start\",\"caption\":\"Ввод кода пользователя и пароля "
                      "\",\"controls\":["),
        std::string::npos);
    EXPECT_NE(lines[0].find("\"use\":\"?MESSAGE\",\"text\":\"Привет\",\"visible\":true"),
              std::string::npos);
    // Controls are numbered in the order they were added, starting at 1, so the start button, the
    // eighth added, has id 8.
    EXPECT_NE(lines[0].find("{\"id\":8,\"kind\":\"button\",\"use\":\"?BUTTON1\",\"text\":\"Запуск "
                            "системы\",\"visible\":false,\"enabled\":false,\"read_only\":false,"
                            "\"focus\":false}"),
              std::string::npos);
    EXPECT_NE(lines[1].find("\"text\":\"Ошибка в коде???\""), std::string::npos);
    // Focus true on ?KOD comes from w.select(kod) after the wrong code; its text is empty because
    // code went back to 0.
    EXPECT_NE(lines[1].find("\"use\":\"?KOD\",\"text\":\"\",\"visible\":true,\"enabled\":true,"
                            "\"read_only\":false,\"focus\":true"),
              std::string::npos);
    EXPECT_NE(lines[2].find("\"text\":\"Администратор\""), std::string::npos);
    EXPECT_NE(lines[2].find("\"use\":\"?BUTTON2\",\"text\":\"Готово???\",\"visible\":false"),
              std::string::npos);
}

// The menu item opens the file dialog, and a show while it waits prints it under "dialog" with its
// title and filter; answering the file lets the calendar ask for the date next.
TEST_F(ScriptRunnerTest, AnswersFileAndDateDialogs) {
    ASSERT_EQ(run("call start\n"
                  "menu \"Выбрать файл\"\n"
                  "show\n"
                  "file /tmp/фото.jpg\n"
                  "date 29.2.2024\n"
                  "show\n"
                  "menu ?PICK\n"
                  "cancel\n"
                  "cancel\n"
                  "show\n"),
              0)
        << err.str();
    std::string s = out.str();
    EXPECT_NE(s.find("\"dialog\":{\"kind\":\"file\",\"title\":\"Фото\",\"filter\":\"*.jpg\"}"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("\"text\":\"/tmp/фото.jpg 29.2.2024\""), std::string::npos) << s;
    // The second pass picks the item by its use name and cancels both dialogs, which leaves "- -"
    // in the message.
    EXPECT_NE(s.find("\"text\":\"- -\""), std::string::npos) << s;
}

TEST_F(ScriptRunnerTest, StopsAtTheFirstLineThatCannotBePlayed) {
    struct Case {
        std::string script, error;
    } cases[] = {
        {"call nosuch\n", "line 1: no procedure nosuch\n"},
        {"call start\n\npress ?NOSUCH\nshow\n", "line 3: no control ?NOSUCH in start\n"},
        {"call start\npress \"Запуск системы\"\n", "line 2: ?BUTTON1 is hidden\n"},
        {"call start\nanswer yes\n", "line 2: no message box is waiting\n"},
        {"call start\nselect 1\n", "line 2: no list in the window\n"},
        {"call start\ndate 1/2/2024\n", "line 2: date needs DAY.MONTH.YEAR\n"},
        {"jump\n", "line 1: unknown action jump\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.script), 1) << c.script;
        EXPECT_EQ(err.str(), c.error) << c.script;
        EXPECT_EQ(out.str(), "") << c.script;
    }
}

}  // namespace
}  // namespace fb::ui
