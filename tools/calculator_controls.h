// The calculator window's controls as data: the numbered buttons with their
// labels, captions, icons, tips and colours, and the window's own texts. The
// calculator's rules (calculator.h) refer to buttons by these numbers; the
// window builds its controls from this table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/colour.h"

namespace fb::tools {

enum class CalculatorButton {
    Digit1 = 1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Digit0,            // 10
    Point,             // 11
    Cancel,            // 12
    Ok,                // 13
    Round2,            // 14
    Percent,           // 15
    SquareRoot,        // 16
    ToggleSign,        // 17
    RightParenthesis,  // 18
    MemoryClear,       // 19
    MemoryStore,       // 20
    MemoryRecall,      // 21
    MemoryPlus,        // 22
    MemoryMinus,       // 23
    Parenthesis,       // 24
    LeftParenthesis,   // 25
    Clear,             // 26
    Undo,              // 27
    Backspace,         // 28
    Plus,              // 29
    Minus,             // 30
    Times,             // 31
    Divide,            // 32
    Equal,             // 33
};

inline constexpr int kCalculatorButtonCount = 33;

struct CalculatorButtonInfo {
    CalculatorButton button;
    std::string_view label;  // "?B:KEYPAD1"
    std::string caption;     // Windows-1251; empty when the button shows an icon or nothing
    std::string_view icon;   // "I1.ICO"; empty for none
    std::string tip;         // Windows-1251; a two-line tip has its lines joined by '\n'
    Colour text_colour = kDefaultColour;
    Colour fill_colour = kDefaultColour;
};

// The 33 buttons in control order (index = number - 1).
const std::vector<CalculatorButtonInfo>& calculator_buttons();
const CalculatorButtonInfo& calculator_button(CalculatorButton button);

// The digit a digit button types: the first character of its tip.
char calculator_digit(CalculatorButton button);
bool is_calculator_digit(CalculatorButton button);

// The operator character of buttons 29 to 32, or '\0' for any other button.
char calculator_operator(CalculatorButton button);

// The window's texts (Windows-1251) and other fixed properties.
struct CalculatorWindowTexts {
    std::string caption;    // "Калькулятор"
    std::string_view font;  // "Arial", 11 points, bold
    int font_size;
    std::string_view display_font;     // "Courier New" for both registers
    std::string_view display_picture;  // "s255"
    std::string_view memory_picture;   // "S50"
    std::string_view memory_label;     // "?MEMORYREGISTER"
    std::string_view display_label;    // "?LOCALREGISTER"
    std::string_view indicator_label;  // "?P:MEMORY", a Wingdings symbol
    std::string overflow_text;         // "Переполнение калькулятора"
    std::string overflow_caption;      // "Переполнение калькулятора..."
    std::string error_display;         // "Ошибка !"
};
const CalculatorWindowTexts& calculator_window_texts();

}  // namespace fb::tools
