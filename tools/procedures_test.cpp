// The calculator and the calendar called by name from a script, worked and
// shown, with what they leave for the caller.
#include "tools/procedures.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/clock.h"
#include "ui/procedure.h"
#include "ui/request.h"
#include "ui/script_runner.h"

namespace fb::tools {
namespace {

// The text of the control with this use name in a `show` line; "<none>" when
// the line has no such control.
std::string control_text(const std::string& line, const std::string& use) {
    // Finds the text by matching the JSON fragment in which use is followed directly by text. It
    // then takes everything up to the next double quote.
    const std::string key = "\"use\":\"" + use + "\",\"text\":\"";
    const auto at = line.find(key);
    if (at == std::string::npos) return "<none>";
    const auto from = at + key.size();
    return line.substr(from, line.find('"', from) - from);
}

// Runs whole scripts against the real procedures, with the clock pinned to Sunday 13 December
// 2026, so a calendar opened without a date shows December 2026.
class ToolScripts : public ::testing::Test {
  protected:
    // Today is Sunday 13 December 2026.
    ToolScripts() : clock_({2026, 12, 13, 9, 0, 0, 0}), scoped_(clock_) {}
    // Registers both procedures and clears the shared result and response, so each test's result
    // lines show only what its own calls left.
    void SetUp() override {
        register_tool_procedures();
        ui::set_result({});
        ui::set_response(ui::Response::None);
    }
    void TearDown() override {
        // These are the names register_tool_procedures used, as the show lines confirm with
        // "procedure":"Calculator".
        ui::unregister_procedure("Calculator");
        ui::unregister_procedure("Calendar");
    }
    // Plays the script; returns the lines printed.
    std::vector<std::string> play(const std::string& script, int expected_status = 0) {
        std::istringstream in(script);
        std::ostringstream out, err;
        // run_script's status must match: 0 for a clean run, 1 where a line is refused. stderr is
        // kept in error_ for those checks.
        EXPECT_EQ(ui::run_script(in, out, err), expected_status) << err.str();
        error_ = err.str();
        std::vector<std::string> lines;
        std::istringstream printed(out.str());
        for (std::string line; std::getline(printed, line);)
            lines.push_back(line);
        return lines;
    }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
    std::string error_;
};

// Traced: 2 + 3 followed by times shows (2+3)*. 4 and Enter give 20, which is also stored in
// memory. Minus 5 and &OK then close the window on 15. The calculator leaves response 0 beside its
// result.
TEST_F(ToolScripts, CalculatorWorkedFromAScriptReturnsWhatItComputed) {
    const auto lines = play(
        "call Calculator 0\n"
        "show\n"
        "press ?B:KEYPAD2\n"
        "press ?B:KEYPADPLUS\n"
        "press ?B:KEYPAD3\n"
        "press ?B:KEYPADTIMES\n"
        "show\n"
        "key 4\n"
        "key Enter\n"
        "press ?B:MEMORYSTORE\n"
        "show\n"
        "press ?B:KEYPADMINUS\n"
        "press ?B:KEYPAD5\n"
        "press \"&OK\"\n"
        "show\n"
        "result\n");
    // Four lines: three show lines and one result line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("\"procedure\":\"Calculator\",\"caption\":\"Калькулятор\""),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(control_text(lines[0], "?LOCALREGISTER"), "0");
    // &OK has the focus when the window opens.
    EXPECT_NE(lines[0].find("\"text\":\"&OK\",\"visible\":true,\"enabled\":true,\"read_only\":"
                            "false,\"focus\":true"),
              std::string::npos)
        << lines[0];
    // Changing from adding to multiplying encloses what came before.
    EXPECT_EQ(control_text(lines[1], "?LOCALREGISTER"), "(2+3)*");
    EXPECT_EQ(control_text(lines[2], "?LOCALREGISTER"), "20");
    EXPECT_EQ(control_text(lines[2], "?MEMORYREGISTER"), "20");
    // "&OK" closed the window: 20-5.
    EXPECT_EQ(lines[3], R"({"response":0,"result":"15"})");
}

TEST_F(ToolScripts, CalculatorCancelledReturnsItsStartingValue) {
    // Cancelling keeps the starting value: 12.5 with a 1 typed reads 12.51 but returns 12.5. A
    // non-number argument starts at 0, and ?B:CANCEL also returns that starting value.
    const auto lines = play(
        "call Calculator 12.5\n"
        "press ?B:KEYPAD1\n"
        "show\n"
        "cancel\n"
        "result\n"
        "call Calculator not-a-number\n"
        "show\n"
        "press ?B:CANCEL\n"
        "result\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(control_text(lines[0], "?LOCALREGISTER"), "12.51");
    EXPECT_EQ(lines[1], R"({"response":0,"result":"12.5"})");
    EXPECT_EQ(control_text(lines[2], "?LOCALREGISTER"), "0");
    EXPECT_EQ(lines[3], R"({"response":0,"result":"0"})");
}

TEST_F(ToolScripts, CalendarMovedAndClosedPicksTheHighlightedDate) {
    // 31.1.2026: 1 January is a Thursday in cell 5, so the 31st is cell 35. ?NEXTMONTH finds no 31
    // February and moves to 1 February, a Sunday in cell 1. Right reaches the 2nd in cell 2, and
    // Enter picks it with response 1.
    const auto lines = play(
        "call Calendar 31.1.2026\n"
        "show\n"
        "press ?NEXTMONTH\n"
        "key Right\n"
        "show\n"
        "key Enter\n"
        "show\n"
        "result\n");
    // Three lines: the show after Enter prints nothing, the window having closed.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"procedure\":\"Calendar\",\"caption\":\"Выбрать дату\""),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(control_text(lines[0], "?TITLE"), "Январь 2026");
    EXPECT_EQ(control_text(lines[0], "?HEAD1"), "Вос");
    EXPECT_EQ(control_text(lines[0], "?HEAD7"), "Суб");
    // 1 January 2026 is a Thursday: the fifth cell; the 31st has the focus.
    EXPECT_EQ(control_text(lines[0], "?DAY5"), "1");
    EXPECT_NE(lines[0].find("\"use\":\"?DAY35\",\"text\":\"31\",\"visible\":true,\"enabled\":"
                            "true,\"read_only\":false,\"focus\":true"),
              std::string::npos)
        << lines[0];
    // 31 January a month on is 1 February, then one day right.
    EXPECT_EQ(control_text(lines[1], "?TITLE"), "Февраль 2026");
    EXPECT_NE(lines[1].find("\"use\":\"?DAY2\",\"text\":\"2\",\"visible\":true,\"enabled\":"
                            "true,\"read_only\":false,\"focus\":true"),
              std::string::npos)
        << lines[1];
    EXPECT_EQ(lines[2], R"({"response":1,"result":"2.2.2026"})");
}

TEST_F(ToolScripts, CalendarAnswersTheDateVerbAndCancel) {
    // One script, three calls. The date verb completes the first window with its own date, cancel
    // leaves the second field's date, and a call with no argument opens on today and returns an
    // empty text.
    const auto lines = play(
        "call Calendar 29.2.2028 Выбор даты\n"
        "press ?NEXTYEAR\n"
        "show\n"
        "date 15.3.2027\n"
        "result\n"
        "call Calendar 10.10.2020\n"
        "cancel\n"
        "result\n"
        "call Calendar\n"
        "show\n"
        "cancel\n"
        "result\n");
    // Five lines: show, result, result, show, result.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("\"caption\":\"Выбор даты\""), std::string::npos) << lines[0];
    // 29 February a year on is 1 February.
    EXPECT_EQ(control_text(lines[0], "?TITLE"), "Февраль 2029");
    // The date verb completes with the date it gave, not the highlighted one.
    EXPECT_EQ(lines[1], R"({"response":1,"result":"15.3.2027"})");
    // Cancelled: the field keeps its date.
    EXPECT_EQ(lines[2], R"({"response":2,"result":"10.10.2020"})");
    // No date: today's month; an empty field stays empty.
    EXPECT_EQ(control_text(lines[3], "?TITLE"), "Декабрь 2026");
    EXPECT_EQ(lines[4], R"({"response":2,"result":""})");
}

TEST_F(ToolScripts, DateVerbRefusesWhatTheCalendarCannotTake) {
    struct Case {
        const char* script;
        const char* error;
    };
    // Each script must end with status 1 and this exact error. The cases are a date that does not
    // exist, a date the calendar refuses, and a date sent while the calculator, not a calendar, is
    // waiting.
    const Case cases[] = {
        {"call Calendar 1.1.2026\ndate 31.2.2026\n",
         "line 2: the calendar did not take 31.2.2026\n"},
        {"call Calendar 1.1.2026\ndate 1.1.2100\n", "line 2: the calendar did not take 1.1.2100\n"},
        {"call Calculator 1\ndate 1.1.2026\n", "line 2: no such dialog is waiting\n"},
    };
    for (const Case& c : cases) {
        // Only the stderr text is compared; the printed lines are ignored.
        play(c.script, 1);
        EXPECT_EQ(error_, c.error) << c.script;
    }
}

}  // namespace
}  // namespace fb::tools
