// The calculator's rules, without a window: the expression on the display,
// the memory register, the undo history, the colours of the display and the
// memory indicator, and the value handed back to the calling field. The
// window forwards each button press (and timer tick) here and shows the
// state; a press that overflows the display asks the window for the overflow
// message box.
//
// Invariants: the display and the memory never hold more than 255
// characters; a number the calculator writes is number_text(); what "&OK"
// returns is a finite number.
#pragma once

#include <string>
#include <vector>

#include "dictionary/locale_settings.h"
#include "dictionary/message_box.h"
#include "tools/calculator_controls.h"
#include "tools/calculator_keys.h"
#include "tools/colour.h"

namespace fb::tools {

enum class PressOutcome {
    Done,      // the press changed (or may have changed) the state
    Ignored,   // nothing happens for this press in this state
    Overflow,  // refused: the window shows overflow_message()
    Closed,    // "&OK" or cancel: the window closes, result() is final
};

class Calculator {
  public:
    static constexpr std::size_t kLengthLimit = 255;
    static constexpr std::size_t kColourLimit = 18;

    // Opens on `starting_value`; `aliases_in_force` is the keyboard alias set
    // the caller had, given back on close.
    explicit Calculator(double starting_value, std::vector<dict::KeyAlias> aliases_in_force = {});

    PressOutcome press(CalculatorButton button);
    // A key typed while the calculator is open (aliases applied): presses the
    // button it stands for, if any.
    PressOutcome press_key(std::string_view key);
    // The memory indicator's blinking.
    void tick();

    const std::string& display() const { return display_; }
    const std::string& memory() const { return memory_; }
    Colour display_colour() const { return display_colour_; }
    Colour memory_indicator_colour() const { return indicator_colour_; }
    char current_symbol() const { return current_symbol_; }
    char last_operator() const { return last_operator_; }
    bool operator_entered() const { return operator_entered_; }
    const std::vector<std::string>& history() const { return history_; }  // newest first
    long history_position() const { return history_position_; }

    bool closed() const { return closed_; }
    // The value for the calling field: the computed value after "&OK", the
    // starting value otherwise.
    double result() const { return result_; }

    // The set to put back when the window closes, however it closes.
    const std::vector<dict::KeyAlias>& aliases_after_close() const { return aliases_in_force_; }

    static dict::MessageBoxRequest overflow_message();

  private:
    PressOutcome apply(CalculatorButton button);
    PressOutcome digit(char d);
    PressOutcome point();
    PressOutcome ok();
    PressOutcome round2();
    PressOutcome percent();
    PressOutcome square_root();
    PressOutcome toggle_sign();
    PressOutcome append(std::string_view text);
    PressOutcome memory_store();
    PressOutcome memory_recall();
    PressOutcome memory_add(bool subtract);
    PressOutcome undo();
    PressOutcome backspace();
    PressOutcome operator_key(char op);
    PressOutcome equal();
    // Puts `text` on the display, or refuses when it is longer than the limit.
    PressOutcome set_display(std::string text);
    // The display's value as text: evaluated, or stripped of its parentheses
    // when it holds no operator; empty when it cannot be computed.
    std::string display_value() const;

    std::string display_;
    std::string memory_;
    char current_symbol_ = ' ';
    char last_operator_ = ' ';
    bool operator_entered_ = false;
    std::vector<std::string> history_;
    long history_position_ = 0;
    Colour display_colour_ = kDefaultColour;
    Colour indicator_colour_ = kDefaultColour;
    double starting_value_;
    double result_;
    bool closed_ = false;
    std::vector<dict::KeyAlias> aliases_in_force_;
};

// The rules the buttons are built from, on expression text.
namespace calc_rules {
bool ends_with_operator(std::string_view text);
bool contains_operator(std::string_view text);
std::string drop_trailing_operator(std::string_view text);
std::string strip_parentheses(std::string_view text);
std::string enclose(std::string_view text);
std::string order_wrap(std::string_view text, char new_operator, char last_operator);
}  // namespace calc_rules

}  // namespace fb::tools
