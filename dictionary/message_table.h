// The numbered message table: every error and question about data files,
// record forms and lists that reaches the person does so as one of these
// entries, raised by its number through the error reporter. Titles and texts
// are Windows-1251 and carry placeholders (%File, %ErrorText, ...); a '|' in a
// text starts a new line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fb::dict {

// How a message is shown and what raising it returns. None and Cancelled are
// results only; no entry has them.
enum class MessageLevel : int {
    None = 0,          // no error, nothing shown; also Yes to a question
    Question = 1,      // Yes/No; Yes gives None, No gives Cancelled
    ProgramError = 2,  // shown as Fatal
    Fatal = 3,         // OK, then the program ends
    Cancelled = 4,     // No to a question
    Notice = 5,        // OK; a failure the caller knows has been reported
};

struct MessageEntry {
    std::uint16_t number = 0;
    MessageLevel level = MessageLevel::Notice;
    std::string title;  // Windows-1251
    std::string text;   // Windows-1251, with placeholders
};

class MessageTable {
  public:
    // The program's table of 53 messages, numbers 1 to 53.
    static const MessageTable& standard();

    explicit MessageTable(std::vector<MessageEntry> entries);

    // nullptr when the table has no such number.
    const MessageEntry* find(int number) const;
    const std::vector<MessageEntry>& entries() const { return entries_; }

  private:
    std::vector<MessageEntry> entries_;
};

}  // namespace fb::dict
