/*
 * Reads picture tokens into Picture values and uses them in both directions. format dispatches on
 * the kind to the number, date, time or text writer, and parse and parse_text dispatch to the
 * matching reader. The number reader reuses the number writer as its width check. Dates and times
 * travel as plain doubles holding day numbers or seconds after midnight, and a token given as text
 * is parsed again on every call.
 */
#include "dictionary/picture.h"

#include "dictionary/case_table.h"
#include "dictionary/day_number.h"
#include "dictionary/fixed_text.h"
#include "dictionary/locale_settings.h"
#include "dictionary/real_math.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace fb::dict {
namespace {

// Width limit for number pictures; read_number refuses anything larger, so "n99999" fails.
constexpr int kMaxWidth = 4096;
// Text pictures also show memos, the longest of which holds 64000 characters.
constexpr int kMaxTextWidth = 64000;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Reads a run of digits as a number no larger than `max`; false when there is
// no digit or it is larger.
bool read_number(std::string_view s, std::size_t& pos, int max, int& out) {
    const std::size_t start = pos;
    long value = 0;
    while (pos < s.size() && is_digit(s[pos])) {
        value = value * 10 + (s[pos] - '0');
        // Stops as soon as the running value passes max, so a long run such as "99999" against
        // 4096 fails without overflowing.
        if (value > max) return false;
        ++pos;
    }
    out = static_cast<int>(value);
    return pos > start;
}

// Whole string is 1..max_len digits.
bool all_digits(std::string_view s, std::size_t max_len) {
    // Empty is refused, so a missing date part, such as the middle of "5//2026", fails.
    if (s.empty() || s.size() > max_len) return false;
    for (char c : s)
        if (!is_digit(c)) return false;
    return true;
}

int to_int(std::string_view digits) {
    int v = 0;
    // Errors from from_chars are ignored; both callers pass digit runs of at most four characters
    // that all_digits has already checked.
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

std::string fit(std::string_view text, int width) {
    return fixed_width(text, static_cast<std::size_t>(width));
}

std::string format_number(const Picture& p, double value) {
    const std::string blank(static_cast<std::size_t>(p.width()), ' ');
    if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(p.width()), '#');
    std::string digits = decimal_text(std::fabs(value), p.decimals());
    // The sign and the blank-when-zero test use the rounded value: -0.004 with two decimals rounds
    // to 0, so it shows "0.00", or blank with b, and never "-0.00".
    const double rounded = round_decimals(value, p.decimals());
    if (rounded == 0 && p.blank_when_zero()) return blank;
    const bool negative = rounded < 0;

    const auto dot = digits.find('.');
    std::string int_part = digits.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : digits.substr(dot);
    if (p.thousands()) {
        // Commas go in from the right so earlier positions stay valid: "1234567" gets one at 4
        // ("1234,567"), then one at 1 ("1,234,567").
        for (int i = static_cast<int>(int_part.size()) - 3; i > 0; i -= 3)
            int_part.insert(static_cast<std::size_t>(i), ",");
    }
    std::string body = int_part + frac;
    const std::size_t sign = negative ? 1 : 0;
    // The minus counts toward the width; a body that cannot fit is replaced by '#' characters
    // rather than cut.
    if (body.size() + sign > static_cast<std::size_t>(p.width()))
        return std::string(static_cast<std::size_t>(p.width()), '#');
    const std::size_t pad = static_cast<std::size_t>(p.width()) - body.size() - sign;
    // Zero fill puts the sign before the zeros ("-00000012" for "n-09"); blank fill puts the
    // blanks before the sign.
    if (p.fill() == '0') return (negative ? "-" : "") + std::string(pad, '0') + body;
    return std::string(pad, ' ') + (negative ? "-" : "") + body;
}

std::string two_digits(int v) {
    return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string format_date(const Picture& p, std::int32_t day) {
    const auto date = calendar_date(day);
    // No calendar date shows as ten blanks for D6 but as an empty string for D4, whose width is 0.
    if (!date) return p.kind() == Picture::Kind::Date ? std::string(10, ' ') : std::string();
    const std::string year = std::to_string(date->year);
    if (p.kind() == Picture::Kind::LongDate)
        return locale_settings().month_full[date->month - 1] + " " + std::to_string(date->day) +
               ", " + year;
    std::string dd = two_digits(date->day);
    // Only a tens digit of 0 is blanked: day 5 gives " 5", day 10 stays "10".
    if (dd[0] == '0') dd[0] = ' ';
    return dd + "/" + two_digits(date->month) + "/" + std::string(4 - year.size(), '0') + year;
}

std::string format_time(const Picture& p, double value) {
    if (!std::isfinite(value) || value < 0 || value >= 86400) return std::string(8, ' ');
    const int s = static_cast<int>(value);
    if (s == 0 && p.blank_when_zero()) return std::string(8, ' ');
    return two_digits(s / 3600) + ":" + two_digits(s / 60 % 60) + ":" + two_digits(s % 60);
}

// Shortest plain decimal text of a number: "123", "-0.5".
std::string plain_number(double value) {
    if (!std::isfinite(value)) return {};
    // Trailing zeros are stripped only after a point, so "100" keeps its zeros while "12.50…0"
    // becomes "12.5".
    std::string s = decimal_text(value, kMaxDecimals);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

// Lenient reading of a stored text as a number; 0 when it is none.
double text_as_number(std::string_view text) {
    const auto v = parse_decimal(trim(text), kMaxDecimals);
    return v ? *v : 0.0;
}

std::optional<double> parse_number(const Picture& p, std::string_view s) {
    if (s.empty()) return 0.0;
    std::string clean;
    if (s.front() == '-') {
        if (!p.allows_minus()) return std::nullopt;
        clean = "-";
        s.remove_prefix(1);
    }
    const auto dot = s.find('.');
    std::string_view int_part = s.substr(0, dot);
    // Each comma-separated group must be digits; the first may have 1 to 3 and every later one
    // exactly 3, so "1,234,567" passes while "12,34", ",123" and "1234,567" fail.
    if (int_part.find(',') != std::string_view::npos) {  // thousands groups: d{1,3}(,ddd)*
        std::size_t start = 0;
        for (bool first = true;; first = false) {
            const auto comma = int_part.find(',', start);
            const std::string_view group = int_part.substr(start, comma - start);
            if (!all_digits(group, 3) || (!first && group.size() != 3)) return std::nullopt;
            clean += group;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    } else {
        clean += int_part;
    }
    if (dot != std::string_view::npos) clean += s.substr(dot);
    const auto value = parse_decimal(clean, p.decimals());
    if (!value) return std::nullopt;
    // Width is checked by formatting the value: "-999999999999.99" needs 16 characters in a
    // 15-wide picture, comes back as '#' and is refused.
    if (format_number(p, *value).front() == '#') return std::nullopt;  // too wide
    return value;
}

std::optional<double> parse_date(std::string_view s) {
    if (s.empty()) return 0.0;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop runs one past the end so that the last part is pushed; "5.3.26" gives three parts.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '/' || s[i] == '.' || s[i] == '-') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    // Day and month take 1 or 2 digits; the year takes 2 or 4, because lengths 1 and 3 are refused
    // after all_digits allows up to 4.
    if (parts.size() != 3 || !all_digits(parts[0], 2) || !all_digits(parts[1], 2) ||
        !all_digits(parts[2], 4) || parts[2].size() == 1 || parts[2].size() == 3)
        return std::nullopt;
    int year = to_int(parts[2]);
    // Two-digit years pivot at 50: "99" is 1999 and "26" is 2026.
    if (parts[2].size() == 2) year += year >= 50 ? 1900 : 2000;
    const auto day = day_number(year, to_int(parts[1]), to_int(parts[0]));
    if (!day) return std::nullopt;
    return static_cast<double>(*day);
}

std::optional<double> parse_long_date(std::string_view s) {
    if (s.empty()) return 0.0;
    const auto space = s.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // The month is the text before the first space, matched without regard to case against the
    // locale's full and short names; the first match wins.
    const std::string name = to_lower(s.substr(0, space));
    int month = 0;
    const auto& loc = locale_settings();
    for (int m = 0; m < 12 && month == 0; ++m)
        if (name == to_lower(loc.month_full[m]) || name == to_lower(loc.month_short[m]))
            month = m + 1;
    if (month == 0) return std::nullopt;
    std::string_view rest = trim(s.substr(space + 1));
    const auto comma = rest.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view dd = trim(rest.substr(0, comma));
    const std::string_view yyyy = trim(rest.substr(comma + 1));
    // Day takes 1 or 2 digits and the year exactly 4; two-digit years are not expanded here as
    // they are for D6.
    if (!all_digits(dd, 2) || !all_digits(yyyy, 4) || yyyy.size() != 4) return std::nullopt;
    const auto day = day_number(to_int(yyyy), month, to_int(dd));
    if (!day) return std::nullopt;
    return static_cast<double>(*day);
}

std::optional<double> parse_time(std::string_view s) {
    if (s.empty()) return 0.0;
    std::size_t pos = 0;
    int h = 0, m = 0, sec = 0;
    // Hours are 1 or 2 digits up to 23 and must be followed by ':'; "24:00:00" fails because 24
    // passes the limit.
    if (!read_number(s, pos, 23, h) || pos > 2 || pos >= s.size() || s[pos] != ':')
        return std::nullopt;
    std::size_t start = ++pos;
    // Minutes need exactly two digits, so "12:5" is refused.
    if (!read_number(s, pos, 59, m) || pos - start != 2) return std::nullopt;
    if (pos < s.size()) {
        if (s[pos] != ':') return std::nullopt;
        start = ++pos;
        // Seconds, when present, must be two digits and end the text, so "12:00:00:00" is refused.
        if (!read_number(s, pos, 59, sec) || pos - start != 2 || pos != s.size())
            return std::nullopt;
    }
    return static_cast<double>(h * 3600 + m * 60 + sec);
}

}  // namespace

std::optional<Picture> Picture::parse(std::string_view t) {
    if (!t.empty() && t.front() == '@') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    Picture p;
    std::size_t pos = 1;
    const char kind = t[0];
    // Accepts the given lowercase letter or its uppercase form and steps past it; the comma
    // operator advances and returns true in one statement.
    auto take = [&](char c) {
        if (pos < t.size() && (t[pos] == c || t[pos] == c - 'a' + 'A')) return ++pos, true;
        return false;
    };
    switch (kind) {
        case 'n':
        case 'N':
            p.kind_ = Kind::Number;
            p.thousands_ = true;
            if (pos < t.size() && t[pos] == '-') p.minus_ = true, ++pos;
            // '_' or '0' counts as a fill only when a digit follows: "n09" is zero fill of width
            // 9, "n10" is width 10 with no fill, and "n0" reads width 0 and is refused.
            if (pos + 1 < t.size() && (t[pos] == '_' || t[pos] == '0') && is_digit(t[pos + 1])) {
                p.fill_ = t[pos] == '0' ? '0' : ' ';
                p.thousands_ = false;
                ++pos;
            }
            if (!read_number(t, pos, kMaxWidth, p.width_) || p.width_ == 0) return std::nullopt;
            if (pos < t.size() && t[pos] == '.') {
                ++pos;
                if (!read_number(t, pos, kMaxDecimals, p.decimals_)) return std::nullopt;
            }
            p.blank_zero_ = take('b');
            break;
        case 's':
        case 'S':
            p.kind_ = Kind::Text;
            // Text pictures take no flags; a trailing letter, as in "s12b", is left unread and
            // refused by the end check.
            if (!read_number(t, pos, kMaxTextWidth, p.width_) || p.width_ == 0) return std::nullopt;
            break;
        case 'd':
        case 'D':
            if (pos < t.size() && t[pos] == '6') {
                p.kind_ = Kind::Date;
                p.width_ = 10;
            } else if (pos < t.size() && t[pos] == '4') {
                p.kind_ = Kind::LongDate;
            } else {
                return std::nullopt;
            }
            ++pos;
            p.blank_zero_ = take('b');
            break;
        case 't':
        case 'T':
            if (pos >= t.size() || t[pos] != '4') return std::nullopt;
            ++pos;
            p.kind_ = Kind::Time;
            p.width_ = 8;
            p.blank_zero_ = take('b');
            break;
        default:
            return std::nullopt;
    }
    if (pos != t.size()) return std::nullopt;
    return p;
}

std::string format(const Picture& p, double value) {
    switch (p.kind()) {
        case Picture::Kind::Number:
            return format_number(p, value);
        case Picture::Kind::Date:
        case Picture::Kind::LongDate:
            // NaN, infinities and values outside int32 are shown as day 0, which has no calendar
            // date.
            if (!std::isfinite(value) || value < INT32_MIN || value > INT32_MAX)
                return format_date(p, 0);
            return format_date(p, static_cast<std::int32_t>(value));
        case Picture::Kind::Time:
            return format_time(p, value);
        case Picture::Kind::Text:
            break;
    }
    // Text picture: plain decimal text, cut or padded to the width, so 12.5 in "s9" gives "12.5
    // ".
    return fit(plain_number(value), p.width());
}

std::string format(const Picture& p, std::string_view text) {
    if (p.kind() == Picture::Kind::Text) return fit(text, p.width());
    // Other pictures read the text leniently: "123      " shows as "000000123" in "n09b", and
    // "abc" reads as 0.
    return format(p, text_as_number(text));
}

std::string format(std::string_view picture, double value) {
    const auto p = Picture::parse(picture);
    return p ? format(*p, value) : std::string();
}

std::string format(std::string_view picture, std::string_view text) {
    const auto p = Picture::parse(picture);
    return p ? format(*p, text) : std::string();
}

std::optional<double> parse(const Picture& p, std::string_view typed) {
    typed = trim(typed);
    switch (p.kind()) {
        case Picture::Kind::Number:
            return parse_number(p, typed);
        case Picture::Kind::Date:
            return parse_date(typed);
        case Picture::Kind::LongDate:
            return parse_long_date(typed);
        case Picture::Kind::Time:
            return parse_time(typed);
        case Picture::Kind::Text:
            break;
    }
    if (typed.empty()) return 0.0;
    return parse_decimal(typed, kMaxDecimals);
}

std::optional<std::string> parse_text(const Picture& p, std::string_view typed) {
    if (p.kind() == Picture::Kind::Text) {
        // Only trailing blanks are removed; leading blanks are kept and count toward the width.
        while (!typed.empty() && typed.back() == ' ')
            typed.remove_suffix(1);
        if (typed.size() > static_cast<std::size_t>(p.width())) return std::nullopt;
        return std::string(typed);
    }
    // The field keeps the number as it was typed, so it takes only what the
    // picture writes: no more decimal places than it shows (a whole-number
    // picture takes no point at all) and no thousands commas where it shows
    // none. An account number typed as 1.5 is refused, not stored as 2.
    const std::string_view t = trim(typed);
    const auto dot = t.find('.');
    // Counts places after the point in the trimmed text: "1.255" has 3, more than the 2 of
    // "n-_15.2"; "n09b" has none and refuses "12." and "12.0".
    if (dot != std::string_view::npos &&
        (p.decimals() == 0 || t.size() - dot - 1 > static_cast<std::size_t>(p.decimals())))
        return std::nullopt;
    if (!p.thousands() && t.find(',') != std::string_view::npos) return std::nullopt;
    // parse trims again and applies the sign, grouping and width rules; "-5" fails here because
    // "n09b" allows no minus.
    const auto value = parse(p, typed);
    if (!value) return std::nullopt;
    if (t.empty()) return std::string();
    // The stored form is the shortest decimal text, so "0000000012" becomes "12".
    return plain_number(*value);
}

}  // namespace fb::dict
