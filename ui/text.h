// Text helpers of the window layer. Everything a window model holds is
// Windows-1251 text; source code is UTF-8, so literals pass through ansi().
#pragma once

#include <string>
#include <string_view>

namespace fb::ui {

// A UTF-8 literal as Windows-1251 text.
std::string ansi(std::string_view utf8);

// Windows-1251 text as UTF-8 (for printing and for the renderers).
std::string utf8(std::string_view ansi_text);

// A caption without its '&' accelerator marks ("&&" stays one '&').
std::string strip_accelerator(std::string_view caption);

// Text with trailing spaces removed.
std::string_view trim_right(std::string_view text);

}  // namespace fb::ui
