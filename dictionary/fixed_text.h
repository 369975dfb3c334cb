// Fixed-width text as STRING fields and variables hold it: padded on the
// right with spaces, trailing spaces not significant.
#pragma once

#include <string>
#include <string_view>

namespace fb::dict {

inline std::string_view trim_right(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The text cut or padded with spaces to exactly `width` characters.
inline std::string fixed_width(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

}  // namespace fb::dict
