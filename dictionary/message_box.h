// The message box as the program's lower layers ask for one: a title, a text
// (Windows-1251), an icon and a set of buttons; the answer is the button the
// person pressed. The window layer installs the host that really shows boxes
// (Qt, or the headless driver that records them and gives scripted answers).
#pragma once

#include <string>

namespace fb::dict {

enum class MessageIcon { None, Exclamation, Information, Question, Stop };

enum class MessageButton : unsigned {
    None = 0,
    Ok = 1,
    Yes = 2,
    No = 4,
    Abort = 8,
    Retry = 16,
    Ignore = 32,
    Cancel = 64,
    Help = 128,
};

struct MessageBoxRequest {
    std::string title;  // Windows-1251
    std::string text;   // Windows-1251; '|' already turned into line breaks
    MessageIcon icon = MessageIcon::None;
    unsigned buttons = static_cast<unsigned>(MessageButton::Ok);  // MessageButton bits
    MessageButton default_button = MessageButton::Ok;
};

class MessageBoxHost {
public:
    virtual ~MessageBoxHost() = default;
    // Shows the box and blocks the calling thread until it is answered.
    virtual MessageButton show(const MessageBoxRequest& request) = 0;
};

// The process-wide host; set once by the window layer (or a test) at start-up.
void set_message_box_host(MessageBoxHost* host);
MessageBoxHost* message_box_host();

}  // namespace fb::dict
