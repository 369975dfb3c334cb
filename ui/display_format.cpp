#include "ui/display_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "ui/text.h"

namespace fb::ui {
namespace {

struct NumberPicture {
    bool minus = false;
    char fill = 0;  // 0 (thousands separated), '_' or '0'
    int width = 0;
    int decimals = 0;
    bool blank_zero = false;
};

std::optional<NumberPicture> number_picture(std::string_view p) {
    if (p.empty() || (p[0] != 'n' && p[0] != 'N')) return std::nullopt;
    NumberPicture n;
    std::size_t i = 1;
    if (i < p.size() && p[i] == '-') n.minus = true, ++i;
    if (i + 1 < p.size() && (p[i] == '_' || p[i] == '0') &&
        std::isdigit(static_cast<unsigned char>(p[i + 1])))
        n.fill = p[i], ++i;
    while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i])))
        n.width = n.width * 10 + (p[i++] - '0');
    if (i < p.size() && p[i] == '.') {
        ++i;
        while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i])))
            n.decimals = n.decimals * 10 + (p[i++] - '0');
    }
    if (i < p.size() && (p[i] == 'b' || p[i] == 'B')) n.blank_zero = true;
    return n;
}

std::string format_number(double v, const NumberPicture& n) {
    if (n.blank_zero && v == 0) return {};
    double scale = std::pow(10.0, n.decimals);
    double r = std::round(std::fabs(v) * scale) / scale;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", n.decimals, r);
    std::string digits = buf;
    std::string whole = digits.substr(0, digits.find('.'));
    std::string frac = digits.size() > whole.size() ? digits.substr(whole.size()) : "";
    if (n.fill == 0 && whole.size() > 3) {
        std::string grouped;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
            grouped += whole[i];
        }
        whole = grouped;
    }
    bool negative = v < 0 && r != 0;
    std::string out = (negative ? "-" : "") + whole + frac;
    if (n.fill == '0' && static_cast<int>(out.size()) < n.width)
        out.insert(negative ? 1 : 0, n.width - out.size(), '0');
    return out;
}

}  // namespace

std::string show_value(const Value& value, std::string_view picture) {
    if (auto n = number_picture(picture)) return format_number(number_of(value), *n);
    if (!picture.empty() && (picture[0] == 's' || picture[0] == 'S')) {
        int width = 0;
        for (char c : picture.substr(1))
            if (std::isdigit(static_cast<unsigned char>(c))) width = width * 10 + (c - '0');
        std::string s = text_of(value);
        if (width > 0 && static_cast<int>(s.size()) > width) s.resize(width);
        return std::string(trim_right(s));
    }
    if (std::holds_alternative<double>(value)) return text_of(value);
    return std::string(trim_right(std::get<std::string>(value)));
}

std::optional<Value> read_value(std::string_view text, std::string_view picture,
                                const Value& current) {
    bool numeric = number_picture(picture).has_value() || std::holds_alternative<double>(current);
    if (!numeric) return Value{std::string(text)};
    std::string cleaned;
    for (char c : text)
        if (c != ' ' && c != ',') cleaned += c;
    if (cleaned.empty()) return Value{0.0};
    double v = 0;
    auto r = std::from_chars(cleaned.data(), cleaned.data() + cleaned.size(), v);
    if (r.ec != std::errc() || r.ptr != cleaned.data() + cleaned.size()) return std::nullopt;
    return Value{v};
}

}  // namespace fb::ui
