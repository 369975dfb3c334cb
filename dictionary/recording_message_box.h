// A message box host that shows nothing: it records every box asked for and
// answers from a script (or with the box's default button when the script
// is used up). Used by tests and by the headless window driver.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "dictionary/message_box.h"

namespace fb::dict {

class RecordingMessageBox : public MessageBoxHost {
  public:
    MessageButton show(const MessageBoxRequest& request) override;

    // Answers for the next boxes, in order.
    void script(MessageButton answer);
    // Every box shown so far, oldest first.
    std::vector<MessageBoxRequest> boxes() const;
    std::size_t count() const;
    // The last box shown; an empty request when none was.
    MessageBoxRequest last() const;
    // Forgets the boxes and the answers not yet given.
    void clear();

  private:
    mutable std::mutex mu_;
    std::vector<MessageBoxRequest> boxes_;
    std::deque<MessageButton> answers_;
};

// Installs a host as the process-wide one for the lifetime of the object,
// then restores the previous host.
class ScopedMessageBoxHost {
  public:
    explicit ScopedMessageBoxHost(MessageBoxHost& host);
    ~ScopedMessageBoxHost();
    ScopedMessageBoxHost(const ScopedMessageBoxHost&) = delete;
    ScopedMessageBoxHost& operator=(const ScopedMessageBoxHost&) = delete;

  private:
    MessageBoxHost* previous_;
};

}  // namespace fb::dict
