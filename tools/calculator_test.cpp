/*
 * Drives Calculator through scripted button presses and key names and checks the resulting
 * display, memory, result, colours, history and press outcomes. play() turns a space-separated
 * script into presses. Each table-driven test builds a fresh Calculator for every case, so no
 * state carries from one case to the next. Expected displays holding text are in the ANSI code
 * page, which is why error_display() converts its string.
 */
#include "tools/calculator.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/codepage.h"

namespace fb::tools {
namespace {

using B = CalculatorButton;

// Presses the buttons a script names, e.g. "200 * 15 % =". Runs of digits and
// points press one button a character; other words name one button.
PressOutcome play(Calculator& calc, const std::string& script) {
    // Each word here names exactly one button. A word made only of digits and points is handled
    // before this lookup, so "." never reaches it.
    static const std::map<std::string, B> kWords = {
        {"+", B::Plus},
        {"-", B::Minus},
        {"*", B::Times},
        {"/", B::Divide},
        {"=", B::Equal},
        {"%", B::Percent},
        {"Sq", B::SquareRoot},
        {"+-", B::ToggleSign},
        {"(", B::LeftParenthesis},
        {")", B::RightParenthesis},
        {"()", B::Parenthesis},
        {"Mc", B::MemoryClear},
        {"Ms", B::MemoryStore},
        {"Mr", B::MemoryRecall},
        {"M+", B::MemoryPlus},
        {"M-", B::MemoryMinus},
        {"C", B::Clear},
        {"Undo", B::Undo},
        {"BS", B::Backspace},
        {"R2", B::Round2},
        {"OK", B::Ok},
        {"Esc", B::Cancel},
    };
    static const B kDigits[] = {B::Digit0, B::Digit1, B::Digit2, B::Digit3, B::Digit4,
                                B::Digit5, B::Digit6, B::Digit7, B::Digit8, B::Digit9};
    // An empty script presses nothing and reports Ignored.
    PressOutcome last = PressOutcome::Ignored;
    std::istringstream in(script);
    std::string word;
    while (in >> word) {
        // A run such as "2.675" presses Digit2, Point, Digit6, Digit7 and Digit5 in order. kDigits
        // is indexed by the character's digit value, so '0' maps to Digit0.
        if (word.find_first_not_of("0123456789.") == std::string::npos) {
            for (char c : word)
                last = calc.press(c == '.' ? B::Point : kDigits[c - '0']);
            continue;
        }
        const auto it = kWords.find(word);
        // An unknown word fails the test but does not stop the script, and the remaining words are
        // still pressed.
        if (it == kWords.end())
            ADD_FAILURE() << "unknown word " << word;
        else
            last = calc.press(it->second);
    }
    return last;
}

// Converted like the calculator's own error text, so that comparisons are made byte for byte in
// the same code page.
std::string error_display() {
    return platform::utf8_to_ansi("Ошибка !");
}

TEST(Calculator, KeySequencesGiveTheDisplayAndMemory) {
    // memory defaults to empty, the state after opening, so cases that never touch the memory can
    // leave it out.
    struct Case {
        double start;
        const char* script;
        std::string display;
        std::string memory = "";
    } cases[] = {
        // Opening and digits.
        {0, "", "0"},
        {12.5, "", "12.5"},
        {-3, "", "-3"},
        {0, "5", "5"},
        {0, "0 0 5", "5"},
        {7, "5", "75"},
        // Points.
        {0, ".", "0."},
        {0, "C . 5", ".5"},
        {0, "5 . .", "5."},
        {0, "5 + .", "5+0."},
        // Operators, the order wrap and "=".
        {0, "2 + 3 * 4", "(2+3)*4"},
        {0, "2 + 3 * 4 =", "20"},
        {0, "2 + 3 () + 4", "(2+3)+4"},
        {0, "2 + 3 () + 4 * 5 =", "25"},
        {0, "2 * 3 + 4 =", "10"},
        {0, "8 / 2 - 1 =", "3"},
        {0, "2 + 3 - 1", "2+3-1"},
        {0, "2 + +", "2+"},
        {0, "2 + *", "(2+)*"},
        {0, "2 + * =", error_display()},
        {0, "2 + =", "2"},
        {0, "1 / 0 =", error_display()},
        {0, "1 / 3 =", "0.333333333333333"},
        {0, "C =", ""},
        {0, "5 + C 3 *", "3*"},
        {0, "2 + 3 = * 4 =", "20"},
        // Percent.
        {0, "200 * 15 %", "(200)*0.15"},
        {0, "200 * 15 % =", "30"},
        {0, "5 * 20 %", "5*0.2"},
        {0, "5 %", "5"},
        {0, "2 + 3 * 10 %", "(2+3)*0.1"},
        // Square root, sign, parentheses, backspace.
        {0, "16 Sq", "SQRT(16)"},
        {0, "16 + Sq = ", "4"},
        {0, "C Sq =", error_display()},
        {0, "C 4 - 8 = Sq =", error_display()},
        {0, "5 +-", "-5"},
        {0, "5 +- +-", "5"},
        {0, "2 + 3 +-", "-5"},
        {0, "2 * 3 + 4 +-", "-10"},
        {0, "C ( 2 + 3 ) * 2 =", "10"},
        {0, "C 5 ()", "5"},
        {0, "12 ()", "(12)"},
        {0, "12 BS", "1"},
        {0, "5 BS BS", ""},
        {0, "2 + 3 () BS", "2+3"},
        {0, "16 Sq BS", "SQRT(16"},
        {0, "C ( 2 ) + ( 3 ) BS", "(2)+(3"},
        {0, "C ( 2 + 3 ) BS", "2+3"},
        {0, "C 0 - 5 + 3 +-", "--2"},
        {0, "C - 5 + 3 +-", "2"},
        {0, "C 0 - 5 + 3 = +-", "2"},
        {0, "C 0 - 5 = +- +-", "-5"},
        {0, "2 + +-", "2+"},
        {0, "C - +-", ""},
        {0, "C 4 - 8 = + 1 +-", "3"},
        // Round to 0.01, half away from zero; an expression is computed first.
        {0, "2.675 R2", "2.68"},
        {0, "1 / 3 = R2", "0.33"},
        {0, "C 0 - 2.675 = R2", "-2.68"},
        {0, "2 + 3.004 R2", "5"},
        {0, "2 + * R2", "(2+)*"},
        // Memory.
        {0, "2 + 3 Ms", "2+3", "5"},
        {0, "2 + 3 Ms C 1 M+", "1", "6"},
        {0, "C 5 Ms", "5", "5"},
        {0, "C ( 5 Ms", "(5", "5"},
        {0, "16 Sq Ms", "SQRT(16)", "4"},
        {0, "16 Sq M+ M+", "SQRT(16)", "8"},
        {0, "2 + * Ms", "(2+)*", ""},
        {0, "5 Ms Mc", "5", ""},
        {0, "C 5 M+", "5", "5"},
        {0, "C 5 M-", "5", "-5"},
        {0, "C 5 Ms C 2 M-", "2", "3"},
        {0, "C 5 Ms C 2 + 1 M-", "2+1", "2"},
        {0, "C 5 Ms 2 + 3 M+", "52+3", "60"},
        {0, "C 5 Ms 2 + * M+", "(52+)*", ""},
        {0, "C 5 Ms C 2 + Mr", "2+5", "5"},
        {0, "C 5 Ms C 2 + Mr =", "7", "5"},
        {0, "C 5 Ms C Mr", "5", "5"},
        {0, "C 5 Ms C 2 Mr", "2", "5"},
        {0, "C 5 M- C 2 + Mr =", "-3", "-5"},
        // Undo walks the history from its oldest entry.
        {0, "1 + 2 Undo", "1"},
        {0, "1 + 2 Undo Undo", "1+"},
        {0, "1 + 2 Undo Undo Undo", "1+2"},
        {0, "1 + 2 Undo Undo Undo Undo", "1"},
        {0, "C Undo", ""},
    };
    // Every case must also leave the calculator open, since none of these scripts press OK or
    // cancel.
    for (const auto& c : cases) {
        Calculator calc(c.start);
        play(calc, c.script);
        EXPECT_EQ(calc.display(), c.display) << c.script;
        EXPECT_EQ(calc.memory(), c.memory) << c.script;
        EXPECT_FALSE(calc.closed()) << c.script;
    }
}

// Esc closes with the starting value and OK closes with the computed one. An expression that
// cannot be computed leaves OK without effect and the window open, showing the error text.
TEST(Calculator, ReturnsTheComputedValueOnlyThroughOk) {
    struct Case {
        double start;
        const char* script;
        bool closed;
        double result;
        std::string display;
    } cases[] = {
        {10, "C 2 + 3 OK", true, 5, "5"},
        {10, "C 2 + 3 * OK", true, 5, "5"},
        {10, "C 2 + 3 Esc", true, 10, "2+3"},
        {10, "C 2 + 3 = Esc", true, 10, "5"},
        {10, "OK", true, 10, "10"},
        {10, "C OK", true, 0, ""},
        // An expression that cannot be computed is not handed back as 0.
        {10, "C 2 + * OK", false, 10, error_display()},
        {10, "C 1 / 0 OK", false, 10, error_display()},
        {10, "C 1 / 0 OK Esc", true, 10, error_display()},
        {10, "C 1 / 0 OK C 4 OK", true, 4, "4"},
    };
    for (const auto& c : cases) {
        Calculator calc(c.start);
        const PressOutcome last = play(calc, c.script);
        EXPECT_EQ(calc.closed(), c.closed) << c.script;
        // The last press of a closing script must itself report Closed, not merely set closed().
        EXPECT_EQ(last == PressOutcome::Closed, c.closed) << c.script;
        EXPECT_DOUBLE_EQ(calc.result(), c.result) << c.script;
        EXPECT_EQ(calc.display(), c.display) << c.script;
    }
    // Once the calculator is closed, any further press is reported as Ignored.
    Calculator calc(1);
    play(calc, "Esc");
    EXPECT_EQ(calc.press(B::Digit5), PressOutcome::Ignored);
}

TEST(Calculator, DisplayNeverExceeds255Characters) {
    Calculator calc(0);
    // 255 presses of Digit1 fill the display exactly to kLengthLimit, and each of them must
    // succeed.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(calc.press(B::Digit1), PressOutcome::Done);
    const std::string full = calc.display();
    ASSERT_EQ(full.size(), 255u);
    for (B b : {B::Digit1, B::Point, B::LeftParenthesis, B::RightParenthesis, B::Parenthesis,
                B::SquareRoot}) {
        // Each of these buttons would lengthen the text past 255 characters, so it must be refused
        // with the display unchanged.
        EXPECT_EQ(calc.press(b), PressOutcome::Overflow) << static_cast<int>(b);
        EXPECT_EQ(calc.display(), full);
    }
    // An operator collapses the expression to its value first.
    EXPECT_EQ(calc.press(B::Plus), PressOutcome::Done);
    // The 255 ones evaluate to about 1.11e+254, written with 15 significant digits. The collapsed
    // text plus "+" is therefore short again.
    EXPECT_EQ(calc.display(), "1.11111111111111e+254+");
    EXPECT_EQ(play(calc, "2 ="), PressOutcome::Done);
    // Adding 2 to a value near 1e+254 is lost in double precision, so "=" gives back the same
    // text.
    EXPECT_EQ(calc.display(), "1.11111111111111e+254");

    // An expression that cannot be computed cannot collapse: the operator is refused.
    Calculator bad(0);
    // "(" followed by 254 ones makes 255 characters whose parenthesis is never closed. That text
    // cannot be computed, so it cannot collapse to a value.
    play(bad, "C (");
    for (int i = 0; i < 254; ++i)
        bad.press(B::Digit1);
    ASSERT_EQ(bad.display().size(), 255u);
    EXPECT_EQ(bad.press(B::Times), PressOutcome::Overflow);
    EXPECT_EQ(bad.display().size(), 255u);

    // The box carries the overflow text and caption and offers only an OK button.
    const dict::MessageBoxRequest box = Calculator::overflow_message();
    EXPECT_EQ(platform::ansi_to_utf8(box.text), "Переполнение калькулятора");
    EXPECT_EQ(platform::ansi_to_utf8(box.title), "Переполнение калькулятора...");
    EXPECT_EQ(box.buttons, static_cast<unsigned>(dict::MessageButton::Ok));
}

TEST(Calculator, PressesThatDoNothingAreReportedAndLeaveColoursAlone) {
    struct Case {
        const char* setup;
        B button;
    } cases[] = {
        {"5 .", B::Point},   {"5", B::Percent},    {"C", B::MemoryStore},  {"5", B::MemoryRecall},
        {"C", B::Backspace}, {"2 +", B::Plus},     {"C", B::MemoryPlus},   {"C", B::MemoryMinus},
        {"C", B::Undo},      {"2 + *", B::Round2}, {"2 +", B::ToggleSign},
    };
    // Each setup leaves the listed button with nothing to act on, e.g. a second point after "5."
    // or Plus right after "2+". The press must be Ignored and the display kept.
    for (const auto& c : cases) {
        Calculator calc(0);
        play(calc, c.setup);
        const std::string before = calc.display();
        EXPECT_EQ(calc.press(c.button), PressOutcome::Ignored) << c.setup;
        EXPECT_EQ(calc.display(), before) << c.setup;
    }
    // An ignored press on a fresh calculator must not recolour the display or the indicator.
    Calculator calc(0);
    EXPECT_EQ(calc.press(B::Percent), PressOutcome::Ignored);
    EXPECT_EQ(calc.display_colour(), kDefaultColour);
    EXPECT_EQ(calc.memory_indicator_colour(), kDefaultColour);
}

TEST(Calculator, ColoursFollowTheDisplayLengthAndTheMemory) {
    Calculator calc(0);
    EXPECT_EQ(calc.display_colour(), kDefaultColour);
    // At 16 and 17 characters the display is green, and at 18 (kColourLimit) it turns yellow. With
    // the memory empty, the indicator is black.
    play(calc, "1234567890123456");  // 16 characters
    EXPECT_EQ(calc.display_colour(), kGreen);
    EXPECT_EQ(calc.memory_indicator_colour(), kBlack);
    play(calc, "7");
    EXPECT_EQ(calc.display_colour(), kGreen);
    play(calc, "8");  // 18
    EXPECT_EQ(calc.display_colour(), kYellow);
    play(calc, "BS");
    EXPECT_EQ(calc.display_colour(), kGreen);

    // Ticks blink the indicator between red and green only while the memory holds a value. With
    // the memory empty it stays black.
    calc.tick();
    EXPECT_EQ(calc.memory_indicator_colour(), kBlack);  // nothing to blink for
    play(calc, "Ms");
    EXPECT_EQ(calc.memory_indicator_colour(), kRed);
    calc.tick();
    EXPECT_EQ(calc.memory_indicator_colour(), kGreen);
    calc.tick();
    EXPECT_EQ(calc.memory_indicator_colour(), kRed);
    play(calc, "Mc");
    EXPECT_EQ(calc.memory_indicator_colour(), kBlack);
}

TEST(Calculator, HistoryKeepsEachNewDisplayOnceNewestFirst) {
    Calculator calc(0);
    // Mc on an empty memory leaves the display as it was, so it adds no history entry. The four
    // entries are the four distinct displays, newest first.
    play(calc, "1 + 2 Mc Mc =");
    EXPECT_EQ(calc.history(), (std::vector<std::string>{"3", "1+2", "1+", "1"}));
    // Undo starts from the oldest entry, position 4 of 4, so the display goes back to "1".
    play(calc, "Undo");  // undo shows an entry but adds none
    EXPECT_EQ(calc.display(), "1");
    EXPECT_EQ(calc.history().size(), 4u);
    EXPECT_EQ(calc.history_position(), 4);
    // Clear empties the history and resets the history position and the operator state.
    play(calc, "C");
    EXPECT_TRUE(calc.history().empty());
    EXPECT_EQ(calc.history_position(), 0);
    EXPECT_EQ(calc.last_operator(), ' ');
    EXPECT_FALSE(calc.operator_entered());
}

TEST(Calculator, OperatorStateFollowsOperatorsAndIsClearedByEqual) {
    Calculator calc(0);
    // current_symbol follows the last character typed, operator or digit. last_operator and
    // operator_entered hold until "=" clears them.
    play(calc, "2 +");
    EXPECT_EQ(calc.last_operator(), '+');
    EXPECT_TRUE(calc.operator_entered());
    EXPECT_EQ(calc.current_symbol(), '+');
    play(calc, "3");
    EXPECT_EQ(calc.current_symbol(), '3');
    play(calc, "=");
    EXPECT_EQ(calc.last_operator(), ' ');
    EXPECT_FALSE(calc.operator_entered());
}

TEST(Calculator, KeysStandForButtonsAndTheAliasesInForceComeBack) {
    // "5" is an alias for "Num5", while "Ctrl+H" has no alias and resolves to itself.
    EXPECT_EQ(resolve_calculator_key("5"), "Num5");
    EXPECT_EQ(resolve_calculator_key("Shift+9"), "Shift+0");
    EXPECT_EQ(resolve_calculator_key("Ctrl+H"), "Ctrl+H");

    const std::vector<dict::KeyAlias> in_force = dict::locale_settings().key_aliases;
    ASSERT_FALSE(in_force.empty());
    Calculator calc(0, in_force);
    // These keys resolve to 2, +, 3, *, 4 and =, giving (2+3)*4 = 20, and each press must report
    // Done.
    for (const char* key : {"2", "Shift+=", "Num3", "Shift+8", "4", "Enter"})
        EXPECT_EQ(calc.press_key(key), PressOutcome::Done) << key;
    EXPECT_EQ(calc.display(), "20");
    calc.press(B::Clear);
    // Both "-" and "Shift+-" stand for NumMinus, so this types 9/3-1-1.5= and gives 0.5.
    for (const char* key : {"9", "/", "3", "-", "1", "Shift+-", "1", ".", "5", "="})
        calc.press_key(key);
    EXPECT_EQ(calc.display(), "0.5");
    // "Shift+9" resolves to "Shift+0", which presses no button, and "F5" has neither an alias nor
    // a button.
    EXPECT_EQ(calc.press_key("Shift+9"), PressOutcome::Ignored);
    EXPECT_EQ(calc.press_key("F5"), PressOutcome::Ignored);

    // Cancel closes the window, and the alias list handed back must match the one given, entry by
    // entry.
    calc.press(B::Cancel);
    const auto& back = calc.aliases_after_close();
    ASSERT_EQ(back.size(), in_force.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].pressed, in_force[i].pressed);
        EXPECT_EQ(back[i].acts_as, in_force[i].acts_as);
    }
    // With nothing in force, nothing comes back.
    EXPECT_TRUE(Calculator(0).aliases_after_close().empty());
}

}  // namespace
}  // namespace fb::tools
