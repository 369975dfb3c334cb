// The blocking dialogs as procedures ask them. Every one waits on the calling
// thread for the person's answer (through the desktop's renderer).
#pragma once

#include <optional>
#include <string>

#include "dictionary/message_box.h"
#include "ui/dialog.h"

namespace fb::ui {

// The message-box host the lower layers use (dict::set_message_box_host).
class DesktopMessageBoxHost : public dict::MessageBoxHost {
  public:
    dict::MessageButton show(const dict::MessageBoxRequest& request) override;
};

dict::MessageButton ask_message(const dict::MessageBoxRequest& request);
// The open-file chooser: the chosen file name, nothing when cancelled.
std::optional<std::string> ask_open_file(const std::string& title, const std::string& filter,
                                         const std::string& start = {});
// The printer set-up dialog: true when confirmed.
bool ask_printer_setup();
// A calendar date, nothing when cancelled.
std::optional<CalendarDay> ask_date(const std::string& title, CalendarDay shown);

}  // namespace fb::ui
