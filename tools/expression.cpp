/*
 * Evaluates calculator expressions by recursive descent. Parser walks a string_view with one
 * cursor, and expression, term, factor and primary each call the next tighter level, looping over
 * their own operators so that chains associate to the left. Every failure is written once into
 * error_; after that each level returns 0 and stops, so parsing unwinds without exceptions. run
 * then demands that only blanks remain and hands back either the value or the first error.
 * evaluate_to_text formats a good value with number_text.
 */
#include "tools/expression.h"

#include <charconv>
#include <cmath>

#include "dictionary/locale_settings.h"
#include "tools/number_text.h"

namespace fb::tools {
namespace {

// Deeper nesting than the calculator's 255 characters can hold is refused
// rather than recursed into.
constexpr int kMaxDepth = 300;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes from 0x80 up count as name characters, so any Windows-1251 letter is part of a name.
// Digits and ':' may follow the first character, which is why SQRT2 reads as one unknown name.
bool is_name_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80 ||
           is_digit(c) || c == ':';
}

bool is_name_start(char c) {
    return is_name_char(c) && !is_digit(c) && c != ':';
}

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Trailing text after a whole expression, as in "2 3" or "2+3)", is Malformed, unless an
    // earlier error is already held. The value == 0 test turns -0 (from "-0") into +0.
    ExpressionResult run() {
        double value = expression(0);
        skip_blanks();
        if (error_ == ExpressionError::None && pos_ != text_.size())
            fail(ExpressionError::Malformed);
        if (error_ != ExpressionError::None) return {0, error_};
        return {value == 0 ? 0.0 : value, ExpressionError::None};
    }

  private:
    // Only the first error sticks, so run's leftover-text check and the loops that continue after
    // a failure cannot overwrite it.
    void fail(ExpressionError e) {
        if (error_ == ExpressionError::None) error_ = e;
    }
    bool failed() const { return error_ != ExpressionError::None; }

    void skip_blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }

    // End of text reads as '\0', which matches no operator. Loops therefore stop there, and
    // primary reports Malformed for a missing operand such as the one in "2+".
    char peek() {
        skip_blanks();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    // A result that left the finite numbers is an error of the expression.
    double checked(double v) {
        if (!std::isfinite(v)) {
            fail(ExpressionError::Malformed);
            return 0;
        }
        return v;
    }

    // Depth grows only at '(' and SQRT(, not per operator. Long flat sums are fine, while more
    // than kMaxDepth open brackets are refused. Example "10-4-3": 10, then 10-4 = 6, then 6-3 = 3.
    double expression(int depth) {
        if (depth > kMaxDepth) {
            fail(ExpressionError::Malformed);
            return 0;
        }
        double value = term(depth);
        while (!failed()) {
            const char op = peek();
            if (op != '+' && op != '-') break;
            ++pos_;
            // If the term failed, its 0 is still combined, but the loop ends on failed() and run
            // discards the value.
            const double rhs = term(depth);
            value = checked(op == '+' ? value + rhs : value - rhs);
        }
        return value;
    }

    double term(int depth) {
        double value = factor(depth);
        while (!failed()) {
            const char op = peek();
            if (op != '*' && op != '/') break;
            ++pos_;
            const double rhs = factor(depth);
            if (failed()) break;
            // Division by zero is refused before dividing, so 1/0 and 0/0 never produce an
            // infinity or a NaN. checked catches overflow in the other results, as in 1e308*10.
            if (op == '/' && rhs == 0) {
                fail(ExpressionError::Malformed);
                break;
            }
            value = checked(op == '*' ? value * rhs : value / rhs);
        }
        return value;
    }

    double factor(int depth) {
        // Signs are counted in a loop so that a long run of them costs no stack.
        bool negative = false;
        for (char c = peek(); c == '-' || c == '+'; c = peek()) {
            if (c == '-') negative = !negative;
            ++pos_;
        }
        // Signs are taken before the operand, which lets "2*-3" and "2+-5" parse: the right-hand
        // factor simply starts with a sign.
        const double value = primary(depth);
        return negative ? -value : value;
    }

    double primary(int depth) {
        if (failed()) return 0;
        const char c = peek();
        // '(' goes one level deeper and must be matched through closing.
        if (c == '(') {
            ++pos_;
            return closing(expression(depth + 1));
        }
        // A leading '.' is allowed, so ".5" reads as 0.5.
        if (is_digit(c) || c == '.') return number();
        if (is_name_start(c)) {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && is_name_char(text_[pos_]))
                ++pos_;
            const std::string_view name = text_.substr(start, pos_ - start);
            // The whole name is read first, so only the exact word SQRT followed by '(' is the
            // function. "SQRT" alone or "SQRT2(4)" is an unknown name.
            if (is_sqrt(name) && peek() == '(') {
                ++pos_;
                const double arg = closing(expression(depth + 1));
                if (failed()) return 0;
                // Negative arguments are refused, so std::sqrt never yields a NaN here.
                if (arg < 0) {
                    fail(ExpressionError::Malformed);
                    return 0;
                }
                return std::sqrt(arg);
            }
            fail(ExpressionError::UnknownName);
            return 0;
        }
        fail(ExpressionError::Malformed);
        return 0;
    }

    // Requires the ')' that ends a group or a SQRT argument; "(2+3" and "SQRT(4" stop here as
    // Malformed.
    double closing(double value) {
        if (failed()) return 0;
        if (peek() != ')') {
            fail(ExpressionError::Malformed);
            return 0;
        }
        ++pos_;
        return value;
    }

    // Folds only ASCII a-z to upper case before comparing, so sqrt, Sqrt and SQRT all match.
    static bool is_sqrt(std::string_view name) {
        static constexpr std::string_view kSqrt = "SQRT";
        if (name.size() != kSqrt.size()) return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            char c = name[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != kSqrt[i]) return false;
        }
        return true;
    }

    // Scans the span itself before from_chars parses it. Digits are counted on both sides of the
    // point, so "5." and ".5" pass, while "." alone has none and is Malformed. A second point, as
    // in "1.2.3", is left in the text and refused by run.
    double number() {
        const std::size_t start = pos_;
        std::size_t digits = 0;
        while (pos_ < text_.size() && is_digit(text_[pos_]))
            ++pos_, ++digits;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            while (pos_ < text_.size() && is_digit(text_[pos_]))
                ++pos_, ++digits;
        }
        if (digits == 0) {
            fail(ExpressionError::Malformed);
            return 0;
        }
        bool tiny = false;
        // An exponent is consumed only when a digit follows the e and its sign. "1e" or "1e+"
        // leaves the e unread, and run then refuses it as leftover text.
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            std::size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) tiny = text_[p++] == '-';
            if (p < text_.size() && is_digit(text_[p])) {
                while (p < text_.size() && is_digit(text_[p]))
                    ++p;
                pos_ = p;
            } else {
                tiny = false;  // not an exponent: the "e" is left for the caller to refuse
            }
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        double value = 0;
        const auto res = std::from_chars(first, last, value);
        // Out of range with a negative exponent is an underflow and reads as 0 ("1e-400"). With a
        // positive exponent it is an overflow ("1e400") and Malformed.
        if (res.ec == std::errc::result_out_of_range) {
            if (tiny) return 0;
            fail(ExpressionError::Malformed);
            return 0;
        }
        // from_chars must read exactly the scanned span, no more and no less.
        if (res.ec != std::errc() || res.ptr != last) {
            fail(ExpressionError::Malformed);
            return 0;
        }
        return value;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    ExpressionError error_ = ExpressionError::None;
};

}  // namespace

ExpressionResult evaluate_expression(std::string_view text) {
    return Parser(text).run();
}

// Returns a reference, so None uses a function-static empty string that outlives the call.
const std::string& expression_error_text(ExpressionError error) {
    static const std::string kNone;
    switch (error) {
        case ExpressionError::Malformed:
            return dict::locale_settings().eval_error_syntax;
        case ExpressionError::UnknownName:
            return dict::locale_settings().eval_error_unknown_name;
        case ExpressionError::None:
            break;
    }
    return kNone;
}

std::string evaluate_to_text(std::string_view text) {
    const ExpressionResult r = evaluate_expression(text);
    // Any error gives an empty text rather than the error's message.
    return r.ok() ? number_text(r.value) : std::string();
}

}  // namespace fb::tools
