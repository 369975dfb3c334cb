/*
 * Converts between the two kinds a Value holds and builds get/set pairs over a std::string
 * variable or a fixed-width record field, always passing through text_of on the way in.
 */
#include "ui/binding.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace fb::ui {

double number_of(const Value& value) {
    if (const double* d = std::get_if<double>(&value)) return *d;
    const std::string& s = std::get<std::string>(value);
    // Leading spaces are skipped, so empty or all-space text gives 0.
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return 0;
    double out = 0;
    // from_chars reads the longest number prefix: "12ab" gives 12. On failure it leaves out
    // untouched, so "abc" gives 0.
    std::from_chars(s.data() + b, s.data() + s.size(), out);
    return out;
}

std::string text_of(const Value& value) {
    if (const std::string* s = std::get_if<std::string>(&value)) return *s;
    char buf[64];
    // With no format given, to_chars writes the shortest form that reads back exactly, e.g. 12.5
    // as "12.5" and 81234.0 as "81234".
    auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(value));
    return std::string(buf, r.ptr);
}

Binding bind(std::string& variable) {
    return Binding{[&variable] { return Value{variable}; },
                   [&variable](const Value& v) { variable = text_of(v); }};
}

Binding bind_field(char* field, std::size_t width) {
    return Binding{[field, width] {
                       // The whole field is read, padding included: "ab" in a width-4 field reads
                       // as "ab  ".
                       std::string s(field, width);
                       return Value{s};
                   },
                   [field, width](const Value& v) {
                       std::string s = text_of(v);
                       // Longer text is cut to the width; shorter text is padded with spaces, so
                       // "abc" into width 5 stores "abc  ".
                       std::size_t n = s.size() < width ? s.size() : width;
                       std::memcpy(field, s.data(), n);
                       std::memset(field + n, ' ', width - n);
                   }};
}

}  // namespace fb::ui
