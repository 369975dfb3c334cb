// One JSON line per open window, as the script runner's `show` prints it:
// procedure, caption, every control with its text and state, the loaded list
// rows (and their icons), the status zones and any message box the window's
// thread is showing. Text is UTF-8.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/window_view.h"

namespace fb::ui {

std::string json_string(std::string_view utf8_text);
// `dialogs` are the dialogs waiting now; each goes with its window's line.
std::string view_json(const WindowView& view, const std::vector<Dialog>& dialogs);
// A dialog that belongs to no window.
std::string dialog_json(const Dialog& dialog);

}  // namespace fb::ui
