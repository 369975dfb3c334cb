/*
 * Converts between a bound value and the text a control shows, through an optional display
 * picture. Without a picture (or with one that does not parse), text goes through text_of and
 * numbers through plain_number. refusal() words the message for text that read_value rejected.
 */
#include "ui/display_format.h"

#include <charconv>

#include "dictionary/picture.h"
#include "ui/text.h"

namespace fb::ui {
namespace {

std::string_view trim_left(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

// Blank text reads as 0. from_chars must consume the whole trimmed text, so "12a" yields nothing,
// and so does a leading '+'.
std::optional<double> plain_number(std::string_view text) {
    text = trim_right(trim_left(text));
    if (text.empty()) return 0.0;
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

// A number under a right-aligned picture, such as "   12.50", is shown as "12.50".
std::string show_value(const Value& value, std::string_view picture) {
    std::optional<dict::Picture> p;
    if (!picture.empty()) p = dict::Picture::parse(picture);
    std::string shown;
    if (!p)
        shown = text_of(value);
    else if (const double* d = std::get_if<double>(&value))
        shown = dict::format(*p, *d);
    else
        shown = dict::format(*p, std::get<std::string>(value));
    // Text keeps its leading blanks (they are part of it); numbers and dates lose the
    // blanks that right-align them.
    const bool text =
        p ? p->kind() == dict::Picture::Kind::Text : std::holds_alternative<std::string>(value);
    return std::string(trim_right(text ? std::string_view(shown) : trim_left(shown)));
}

// The kind of `current` decides the reading: a double reads as a number, anything else as text.
// With no picture, text comes back exactly as typed.
std::optional<Value> read_value(std::string_view text, std::string_view picture,
                                const Value& current) {
    std::optional<dict::Picture> p;
    if (!picture.empty()) p = dict::Picture::parse(picture);
    bool number = std::holds_alternative<double>(current);
    if (!p) {
        if (!number) return Value{std::string(text)};
        if (auto v = plain_number(text)) return Value{*v};
        return std::nullopt;
    }
    if (number) {
        if (auto v = dict::parse(*p, text)) return Value{*v};
        return std::nullopt;
    }
    if (auto s = dict::parse_text(*p, text)) return Value{*s};
    return std::nullopt;
}

// A picture that does not parse gets the plain number message.
std::string refusal(std::string_view picture) {
    const std::optional<dict::Picture> p = dict::Picture::parse(picture);
    if (!p) return ansi("Введите число");
    const std::string width = std::to_string(p->width());
    switch (p->kind()) {
        case dict::Picture::Kind::Text:
            return ansi("Не более " + width + " знаков");
        case dict::Picture::Kind::Number:
            // The decimals clause appears only when the picture has decimals. For example, width
            // 15 with 2 decimals names both limits.
            return ansi(
                std::string(p->allows_minus() ? "Введите число" : "Введите число без минуса") +
                " (не длиннее " + width + " знаков" +
                (p->decimals() > 0 ? ", " + std::to_string(p->decimals()) + " знака после точки"
                                   : std::string()) +
                ")");
        case dict::Picture::Kind::Date:
        case dict::Picture::Kind::LongDate:
            return ansi("Введите существующую дату: день.месяц.год");
        case dict::Picture::Kind::Time:
            return ansi("Введите время: часы:минуты");
    }
    return {};
}

}  // namespace fb::ui
