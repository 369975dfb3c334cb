/*
 * Converts text between UTF-8 and Windows-1251 through the platform codepage functions, and trims
 * captions and space-padded field text.
 */
#include "ui/text.h"

#include "platform/codepage.h"

namespace fb::ui {

std::string ansi(std::string_view utf8_text) {
    return platform::utf8_to_ansi(utf8_text);
}

std::string utf8(std::string_view ansi_text) {
    return platform::ansi_to_utf8(ansi_text);
}

std::string strip_accelerator(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A single '&' is dropped and "&&" yields one '&' with the second skipped, so "&&&x"
        // becomes "&x" and a trailing '&' vanishes.
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

std::string_view trim_right(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

}  // namespace fb::ui
