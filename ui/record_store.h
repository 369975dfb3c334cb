// What an update form needs from its file's manager: prepare the record
// buffer for a new record, write the buffer as a new record, over the record
// it was read from, or remove that record, and run the field checks. Each
// operation reports its own failures through the error reporter (the
// numbered messages) and returns false; the form then stays open.
#pragma once

#include <optional>
#include <string>

namespace fb::ui {

class RecordStore {
  public:
    virtual ~RecordStore() = default;
    // Clears the buffer for an insert and takes the next automatic number.
    virtual bool prime() = 0;
    // Undoes prime() when the insert is cancelled.
    virtual void cancel_prime() = 0;
    virtual bool insert() = 0;
    virtual bool change() = 0;
    virtual bool remove() = 0;
    // Runs every field check; the label ("SBY:PRI") of the first field that
    // fails (already reported), or nothing when all pass.
    virtual std::optional<std::string> validate() = 0;
};

}  // namespace fb::ui
