// A small window showing a help text with a close button, called on the
// caller's thread (what "&Help" opens in the shell's windows).
#pragma once

#include <string>

namespace fb::ui {

// procedure: the help window's name; title and text Windows-1251.
void run_help_window(const std::string& procedure, const std::string& title,
                     const std::string& text);

}  // namespace fb::ui
