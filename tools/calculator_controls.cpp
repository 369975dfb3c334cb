/*
 * Builds, once, the table of the calculator's 33 buttons and the window's fixed texts, and answers
 * lookups on it by button number. build() lists the buttons in the order of their enum numbers, so
 * each button's entry sits at index number − 1. It then sets the text and fill colours the window
 * applies when it opens. calculator_button(), calculator_digit() and the window's control loop all
 * rely on that indexing. Russian captions and tips are converted to the ANSI code page through
 * platform::utf8_to_ansi when each static table is first built.
 */
#include "tools/calculator_controls.h"

#include "platform/codepage.h"

namespace fb::tools {
namespace {

std::string ansi(std::string_view utf8) {
    return platform::utf8_to_ansi(utf8);
}

// Applied by build() as the fill of every button numbered 21 or higher.
constexpr Colour kFaceFill = 15718853;  // light fill of the memory, edit and operator keys
constexpr Colour kOkText = 8421440;

// The entries must stay in enum order with none missing, because the colour pass below and
// calculator_button() find a button at index number − 1.
std::vector<CalculatorButtonInfo> build() {
    using B = CalculatorButton;
    std::vector<CalculatorButtonInfo> t = {
        {B::Digit1, "?B:KEYPAD1", "", "I1.ICO", "1"},
        {B::Digit2, "?B:KEYPAD2", "", "I2.ICO", "2"},
        {B::Digit3, "?B:KEYPAD3", "", "I3.ICO", "3"},
        {B::Digit4, "?B:KEYPAD4", "", "I4.ICO", "4"},
        {B::Digit5, "?B:KEYPAD5", "", "I5.ICO", "5"},
        {B::Digit6, "?B:KEYPAD6", "", "I6.ICO", "6"},
        {B::Digit7, "?B:KEYPAD7", "", "I7.ICO", "7"},
        {B::Digit8, "?B:KEYPAD8", "", "I8.ICO", "8"},
        {B::Digit9, "?B:KEYPAD9", "", "I9.ICO", "9"},
        {B::Digit0, "?B:KEYPAD0", "", "I0.ICO", "0"},
        {B::Point, "?B:KEYPADDECIMAL", "", "IPOINT.ICO", ansi("Десятичная точка")},
        {B::Cancel, "?B:CANCEL", ansi("Отменить"), "", ansi("Отменить расчет")},
        {B::Ok, "?B:OK", "&OK", "", ansi("Получить результат")},
        {B::Round2, "?B:ROUND2", "( 0.01 )", "", ansi("Округлить до 2-х\nзнаков после запятой")},
        {B::Percent, "?B:PERCENTKEY", "", "IPERCENT.ICO", "%"},
        {B::SquareRoot, "?B:SQUAREROOT", "Sq", "", ansi("Квадратный корень")},
        {B::ToggleSign, "?B:TOGGLENEGSIGN", "+-", "", ansi("Изменить знак")},
        {B::RightParenthesis, "?B:RIGHTPARENTHESIS", "", "IRIGHTPAR.ICO", ")"},
        {B::MemoryClear, "?B:MEMORYCLEAR", "Mc", "", ansi("Очистить память")},
        {B::MemoryStore, "?B:MEMORYSTORE", "Ms", "",
         ansi("В память - заменить содержимое\nпамяти текущим расчетом")},
        {B::MemoryRecall, "?B:MEMORYRECALL", "Mr", "",
         ansi("Дополнить текущий расчет\nзначением из памяти")},
        {B::MemoryPlus, "?B:MEMORYPLUS", "M+", "", ansi("Добавить к памяти\nтекущий расчет")},
        {B::MemoryMinus, "?B:MEMORYMINUS", "M-", "", ansi("Вычесть из памяти\nтекущий расчет")},
        {B::Parenthesis, "?B:PARENTHESIS", "()", "", ansi("Взять в скобки")},
        {B::LeftParenthesis, "?B:LEFTPARENTHESIS", "", "ILEFTPAR.ICO", "("},
        {B::Clear, "?B:KEYPADCLEAR", "", "ICLEAR.ICO", ansi("Очистить")},
        {B::Undo, "?B:KEYUNDO", "", "z_small.ICO", ansi("Отмена операций")},
        {B::Backspace, "?B:KEYPADBACKSPACE", "", "IBACKSPACE.ICO",
         ansi("Удалить последний\nвведенный символ")},
        {B::Plus, "?B:KEYPADPLUS", "", "IPLUS.ICO", ansi("Сложить")},
        {B::Minus, "?B:KEYPADMINUS", "", "IMINUS.ICO", ansi("Вычесть")},
        {B::Times, "?B:KEYPADTIMES", "", "IMULTI.ICO", ansi("Умножить")},
        {B::Divide, "?B:KEYPADBCKSLASH", "", "IDEL.ICO", ansi("Разделить")},
        {B::Equal, "?B:KEYPADEQUAL", "", "IRAV.ICO", ansi("Расчет")},
    };
    // Colours set when the window opens.
    for (auto& b : t) {
        // Buttons 1 to 11 (the digits and the point) get black text, and buttons 21 to 33 get
        // black text on kFaceFill. Buttons 12 to 20 keep the default colours unless they are set
        // just below.
        const int n = static_cast<int>(b.button);
        if (n <= 11) b.text_colour = kBlack;
        if (n >= 21) {
            b.text_colour = kBlack;
            b.fill_colour = kFaceFill;
        }
    }
    // Indexed as number − 1, so Cancel (12) is t[11] and Ok (13) is t[12]. These assignments
    // override the default text colour left by the pass above.
    t[static_cast<int>(B::Cancel) - 1].text_colour = kDarkRed;
    t[static_cast<int>(B::Ok) - 1].text_colour = kOkText;
    return t;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const std::vector<CalculatorButtonInfo>& calculator_buttons() {
    static const std::vector<CalculatorButtonInfo> table = build();
    return table;
}

// Precondition: button is one of the 33 enumerators. Its entry is at number − 1, e.g. Ok (13) at
// index 12.
const CalculatorButtonInfo& calculator_button(CalculatorButton button) {
    return calculator_buttons()[static_cast<std::size_t>(button) - 1];
}

bool is_calculator_digit(CalculatorButton button) {
    return static_cast<int>(button) >= 1 && static_cast<int>(button) <= 10;
}

// The digit buttons' tips are the single characters "1" to "9" and "0", so Digit0 (10) yields '0'.
// Any other button yields '\0'.
char calculator_digit(CalculatorButton button) {
    return is_calculator_digit(button) ? calculator_button(button).tip.front() : '\0';
}

char calculator_operator(CalculatorButton button) {
    switch (button) {
        case CalculatorButton::Plus:
            return '+';
        case CalculatorButton::Minus:
            return '-';
        case CalculatorButton::Times:
            return '*';
        case CalculatorButton::Divide:
            return '/';
        default:
            return '\0';
    }
}

// The values are listed in the field order of CalculatorWindowTexts, so reordering either one
// reassigns the strings without any error.
const CalculatorWindowTexts& calculator_window_texts() {
    static const CalculatorWindowTexts texts = {
        ansi("Калькулятор"),
        "Arial",
        11,
        "Courier New",
        "s255",
        "S50",
        "?MEMORYREGISTER",
        "?LOCALREGISTER",
        "?P:MEMORY",
        ansi("Переполнение калькулятора"),
        ansi("Переполнение калькулятора..."),
        ansi("Ошибка !"),
    };
    return texts;
}

}  // namespace fb::tools
