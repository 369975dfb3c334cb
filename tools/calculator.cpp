/*
 * Keeps a calculator's state as key presses come in: the display is an expression text built by
 * the digit, operator and parenthesis keys and computed by evaluate_expression when Ok, Equal,
 * rounding, percent or the memory keys need a value. press is the entry point: apply dispatches
 * the key, and only a Done outcome recolours the display and indicator and records the display in
 * the history that Undo walks. Cancel and Ok close the calculator and set result_; once closed_ is
 * set, every later key is ignored. The calc_rules helpers only inspect and rewrite text and never
 * compute.
 */
#include "tools/calculator.h"

#include <cmath>

#include "dictionary/real_math.h"
#include "tools/expression.h"
#include "tools/number_text.h"

namespace fb::tools {

namespace calc_rules {
namespace {

// '-' is in the set, so a negative number such as "-5" counts as containing an operator.
constexpr std::string_view kOperators = "+-*/";

bool is_operator(char c) {
    return kOperators.find(c) != std::string_view::npos;
}
bool is_additive(char c) {
    return c == '+' || c == '-';
}
bool is_multiplicative(char c) {
    return c == '*' || c == '/';
}

std::string_view trim_right(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool begins_with(std::string_view text, char c) {
    return !text.empty() && text.front() == c;
}
bool ends_with(std::string_view text, char c) {
    return !text.empty() && text.back() == c;
}

}  // namespace

// Trailing spaces are skipped first, so "5+ " ends with an operator.
bool ends_with_operator(std::string_view text) {
    const std::string_view t = trim_right(text);
    return !t.empty() && is_operator(t.back());
}

bool contains_operator(std::string_view text) {
    return text.find_first_of(kOperators) != std::string_view::npos;
}

// Only one operator is removed: "5+ " gives "5".
std::string drop_trailing_operator(std::string_view text) {
    if (!ends_with_operator(text)) return std::string(text);
    std::string_view t = trim_right(text);
    t.remove_suffix(1);
    return std::string(t);
}

// Each end is dropped on its own without checking that the two match, so "(2)+(3)" gives "2)+(3".
std::string strip_parentheses(std::string_view text) {
    if (begins_with(text, '(')) text.remove_prefix(1);
    if (ends_with(text, ')')) text.remove_suffix(1);
    return std::string(text);
}

// Single characters stay bare: "7" stays "7", "12" becomes "(12)", and "(1)" is left as it is.
std::string enclose(std::string_view text) {
    if (text.size() > 1 && !(begins_with(text, '(') && ends_with(text, ')')))
        return "(" + std::string(text) + ")";
    return std::string(text);
}

// Wraps only when the precedence class changes: "2+3" with '+' last and '*' new gives "(2+3)". A
// last_operator of ' ' is neither class, so the text is never wrapped.
std::string order_wrap(std::string_view text, char new_operator, char last_operator) {
    const bool changes = (is_additive(last_operator) && is_multiplicative(new_operator)) ||
                         (is_multiplicative(last_operator) && is_additive(new_operator));
    if (changes && !begins_with(text, '(')) return "(" + std::string(text) + ")";
    return std::string(text);
}

}  // namespace calc_rules

namespace {

using namespace calc_rules;

// Half away from zero, on the value taken to fifteen significant digits, so
// that 2.675 becomes 2.68 although the double nearest to 2.675 lies just
// below it. Beyond 1e15 there are no cents left to round.
double round_to_cents(double value) {
    // NaN and infinities fail this test and come back unchanged.
    if (!(std::fabs(value) < 1e15)) return value;
    const double rounded = dict::round_decimals(value, 2);
    // Keeps a rounded negative zero from being shown as "-0".
    return rounded == 0 ? 0.0 : rounded;
}

// Index of the ")" that closes the "(" at `open`, or npos.
std::size_t matching_parenthesis(std::string_view text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return i;
    }
    return std::string_view::npos;
}

}  // namespace

// A non-finite starting value is displayed as "0", but result_ keeps it, so Cancel still hands it
// back.
Calculator::Calculator(double starting_value, std::vector<dict::KeyAlias> aliases_in_force)
    : display_(std::isfinite(starting_value) ? number_text(starting_value) : "0"),
      starting_value_(starting_value),
      result_(starting_value),
      aliases_in_force_(std::move(aliases_in_force)) {}

dict::MessageBoxRequest Calculator::overflow_message() {
    dict::MessageBoxRequest r;
    r.title = calculator_window_texts().overflow_caption;
    r.text = calculator_window_texts().overflow_text;
    // The box asks for the system's application icon, which has no meaning of
    // its own; the message box host shows it without a warning symbol.
    r.icon = dict::MessageIcon::None;
    r.buttons = static_cast<unsigned>(dict::MessageButton::Ok);
    r.default_button = dict::MessageButton::Ok;
    return r;
}

// Keys with no button after alias resolution are ignored.
PressOutcome Calculator::press_key(std::string_view key) {
    const auto button = calculator_button_for_key(resolve_calculator_key(key));
    return button ? press(*button) : PressOutcome::Ignored;
}

PressOutcome Calculator::press(CalculatorButton button) {
    if (closed_) return PressOutcome::Ignored;
    const PressOutcome outcome = apply(button);
    if (outcome != PressOutcome::Done) return outcome;
    // The display turns yellow once its text reaches kColourLimit characters.
    display_colour_ = display_.size() < kColourLimit ? kGreen : kYellow;
    indicator_colour_ = memory_.empty() ? kBlack : kRed;
    // Undo adds nothing, so stepping back does not grow the history; repeats of the newest entry
    // are skipped, and the newest entry is kept at the front.
    if (button != CalculatorButton::Undo && !display_.empty() &&
        (history_.empty() || history_.front() != display_))
        history_.insert(history_.begin(), display_);
    return PressOutcome::Done;
}

// Blinks the memory indicator between red and green while the memory holds a value.
void Calculator::tick() {
    if (memory_.empty()) return;
    indicator_colour_ = indicator_colour_ == kRed ? kGreen : kRed;
}

PressOutcome Calculator::apply(CalculatorButton button) {
    using B = CalculatorButton;
    // calculator_operator returns 0 for a key that is not an operator, which falls through to the
    // switch.
    if (is_calculator_digit(button)) return digit(calculator_digit(button));
    if (const char op = calculator_operator(button)) return operator_key(op);
    switch (button) {
        case B::Point:
            return point();
        case B::Cancel:
            closed_ = true;
            result_ = starting_value_;
            return PressOutcome::Closed;
        case B::Ok:
            return ok();
        case B::Round2:
            return round2();
        case B::Percent:
            return percent();
        case B::SquareRoot:
            return square_root();
        case B::ToggleSign:
            return toggle_sign();
        case B::RightParenthesis:
            return append(")");
        case B::LeftParenthesis:
            return append("(");
        case B::MemoryClear:
            memory_.clear();
            return PressOutcome::Done;
        case B::MemoryStore:
            return memory_store();
        case B::MemoryRecall:
            return memory_recall();
        case B::MemoryPlus:
            return memory_add(false);
        case B::MemoryMinus:
            return memory_add(true);
        case B::Parenthesis:
            return set_display(enclose(display_));
        case B::Clear:
            // Clears the history and operator state but leaves the memory as it is.
            display_.clear();
            last_operator_ = ' ';
            operator_entered_ = false;
            history_.clear();
            history_position_ = 0;
            return PressOutcome::Done;
        case B::Undo:
            return undo();
        case B::Backspace:
            return backspace();
        case B::Equal:
            return equal();
        default:
            return PressOutcome::Ignored;
    }
}

// A text that is too long leaves the display untouched.
PressOutcome Calculator::set_display(std::string text) {
    if (text.size() > kLengthLimit) return PressOutcome::Overflow;
    display_ = std::move(text);
    return PressOutcome::Done;
}

PressOutcome Calculator::append(std::string_view text) {
    return set_display(display_ + std::string(text));
}

// A lone "0" is replaced, so pressing 5 gives "5"; current_symbol_ is later read by toggle_sign.
PressOutcome Calculator::digit(char d) {
    current_symbol_ = d;
    if (display_ == "0") display_.clear();
    if (display_.size() >= kLengthLimit) return PressOutcome::Overflow;
    display_ += d;
    return PressOutcome::Done;
}

PressOutcome Calculator::point() {
    if (ends_with(display_, '.')) return PressOutcome::Ignored;
    // "5+" then the point key gives "5+0.".
    return append(ends_with_operator(display_) ? "0." : ".");
}

// A trailing operator is ignored, so "5+" closes with 5; an empty display closes with result 0.
PressOutcome Calculator::ok() {
    const std::string expression = drop_trailing_operator(display_);
    const ExpressionResult r = evaluate_expression(expression);
    if (!r.ok() && !trim_right(expression).empty()) {
        // An expression that cannot be computed is shown as an error and the
        // window stays open, rather than handing the calling field a 0 that
        // looks like a result.
        return equal();
    }
    display_ = r.ok() ? number_text(r.value) : std::string();
    result_ = r.ok() ? r.value : 0;
    closed_ = true;
    return PressOutcome::Closed;
}

// "2.675" becomes "2.68"; an expression that cannot be computed leaves the display as it is.
PressOutcome Calculator::round2() {
    const ExpressionResult r = evaluate_expression(drop_trailing_operator(display_));
    if (!r.ok()) return PressOutcome::Ignored;
    return set_display(number_text(round_to_cents(r.value)));
}

// Splits at the last '*': "200*15" becomes "(200)*" followed by the value of 15/100, since enclose
// wraps the multi-character "200".
PressOutcome Calculator::percent() {
    const auto k = display_.rfind('*');
    if (k == std::string::npos) return PressOutcome::Ignored;
    const std::string before = display_.substr(0, k);
    const std::string after = display_.substr(k + 1);
    return set_display(enclose(before) + "*" + evaluate_to_text("(" + after + "/100)"));
}

// The text is wrapped but not computed: "16+" becomes "SQRT(16)".
PressOutcome Calculator::square_root() {
    return set_display("SQRT(" + drop_trailing_operator(display_) + ")");
}

// A plain negative number just loses its minus: "-5" becomes "5". Anything else is computed, so
// "5+3" becomes "-8".
PressOutcome Calculator::toggle_sign() {
    if (begins_with(display_, '-') && !contains_operator(display_.substr(1)))
        return set_display(display_.substr(1));
    const ExpressionResult r =
        evaluate_expression(order_wrap(display_, current_symbol_, last_operator_));
    // An expression that cannot be computed keeps its text; it is not
    // replaced by a lone "-".
    if (!r.ok()) return PressOutcome::Ignored;
    // "-5+3" becomes 2: taking off the leading minus would make it 8.
    if (begins_with(display_, '-')) return set_display(number_text(-r.value));
    return set_display("-" + number_text(r.value));
}

std::string Calculator::display_value() const {
    if (contains_operator(display_)) return evaluate_to_text(drop_trailing_operator(display_));
    // Stripping the parentheses lets "(5" or "5)" count as 5; a display such
    // as "SQRT(16)" loses its closing parenthesis that way and is taken whole.
    std::string value = evaluate_to_text(strip_parentheses(display_));
    if (value.empty()) value = evaluate_to_text(display_);
    return value;
}

// An empty display leaves the memory unchanged.
PressOutcome Calculator::memory_store() {
    if (display_.empty()) return PressOutcome::Ignored;
    if (contains_operator(display_)) {
        memory_ = evaluate_to_text(drop_trailing_operator(display_));
    } else {
        // A plain number is kept as typed; anything that cannot be computed
        // leaves the memory empty.
        std::string stripped = strip_parentheses(display_);
        memory_ = evaluate_expression(stripped).ok() ? std::move(stripped) : display_value();
    }
    return PressOutcome::Done;
}

// The memory is appended after an operator or fills an empty display; it never overwrites a
// number.
PressOutcome Calculator::memory_recall() {
    if (memory_.empty()) return PressOutcome::Ignored;
    if (ends_with_operator(display_)) return append(memory_);
    if (display_.empty()) return set_display(memory_);
    return PressOutcome::Ignored;
}

// The sum is built as text and computed: memory "10" with display "3" and M- gives the value of
// "(10)-(3)", which is 7.
PressOutcome Calculator::memory_add(bool subtract) {
    if (display_.empty()) return PressOutcome::Ignored;
    const std::string value = display_value();
    if (memory_.empty()) {
        // An empty memory counts as 0: M- stores the negated value.
        memory_ = subtract ? evaluate_to_text("-(" + value + ")") : value;
    } else {
        memory_ = evaluate_to_text("(" + memory_ + (subtract ? ")-(" : ")+(") + value + ")");
    }
    return PressOutcome::Done;
}

// A position below 1 wraps round to the history's size. With history {"5+3","5+","5"} and position
// 0, the first Undo moves to 3 and shows "5", and the next moves to 2 and shows "5+". An empty
// history is ignored.
PressOutcome Calculator::undo() {
    --history_position_;
    if (history_position_ < 1) history_position_ = static_cast<long>(history_.size());
    if (history_position_ < 1) return PressOutcome::Ignored;
    display_ = history_[static_cast<std::size_t>(history_position_ - 1)];
    return PressOutcome::Done;
}

PressOutcome Calculator::backspace() {
    if (display_.empty()) return PressOutcome::Ignored;
    // The outer pair goes only when the first '(' closes at the last character: "(2+3)" becomes
    // "2+3".
    if (ends_with(display_, ')') && begins_with(display_, '(') &&
        matching_parenthesis(display_, 0) == display_.size() - 1) {
        // Undoes an enclosing pair at once.
        display_ = strip_parentheses(display_);
    } else {
        // "(2)+(3)" loses only its last ")": taking its first "(" as well
        // would leave "2)+(3".
        display_.pop_back();
    }
    return PressOutcome::Done;
}

// Pressing the same operator again is ignored. The first operator after Equal or Clear appends to
// the text as it is, and a fully parenthesised expression is also kept as it is. Otherwise
// order_wrap applies, so "2+3" followed by '*' gives "(2+3)*".
PressOutcome Calculator::operator_key(char op) {
    current_symbol_ = op;
    if (ends_with(trim_right(display_), op)) return PressOutcome::Ignored;
    std::string next;
    if (!operator_entered_) {
        next = display_;
    } else if (contains_operator(display_) && begins_with(display_, '(') &&
               ends_with(display_, ')')) {
        next = display_;
    } else {
        next = order_wrap(display_, op, last_operator_);
    }
    next += op;
    if (next.size() > kLengthLimit) {
        // Too long to take one more operator: the expression collapses to its value.
        const std::string value = evaluate_to_text(drop_trailing_operator(display_));
        // If the expression cannot be computed, the display is unchanged and the press reports
        // Overflow.
        if (value.empty()) return PressOutcome::Overflow;
        next = value + op;
    }
    display_ = std::move(next);
    last_operator_ = op;
    operator_entered_ = true;
    return PressOutcome::Done;
}

// An empty display stays empty. Resetting the operator state means the next operator appends
// without any wrapping.
PressOutcome Calculator::equal() {
    if (!display_.empty()) {
        const std::string value = evaluate_to_text(drop_trailing_operator(display_));
        display_ = value.empty() ? calculator_window_texts().error_display : value;
    }
    last_operator_ = ' ';
    operator_entered_ = false;
    return PressOutcome::Done;
}

}  // namespace fb::tools
