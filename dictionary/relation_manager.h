// The relation manager of one file on one thread: windows open and close the
// file with it, and change and delete records through it.
//
// open() and close() count the uses of the thread's file manager; the file
// is opened physically by the first record operation and closed when the
// last use is closed. No file has relations to another, so a change or a
// delete never reaches, clears or is refused because of another file.
//
// change() writes the thread's record buffer over the row read last on this
// thread's file (the row a list or form fetched); delete removes that row.
// Each runs inside a transaction of the engine covering the file, started
// within 2 seconds (message 24 when it cannot be). When the thread already
// runs a transaction of its own (rules that write several files together),
// the change or delete is part of that one and its owner commits or rolls
// it back. A row that another
// station or thread changed since it was read is not written: message 7,
// and the buffer holds the row as it is now. A duplicate of a unique key is
// message 15; any other failure of a change is message 28, of a delete
// message 13 followed by 36, whose Yes tries the delete again.
#pragma once

#include "dictionary/file_manager.h"

namespace fb::dict {

class RelationManager {
  public:
    explicit RelationManager(FileManager& file) : file_(file) {}
    RelationManager(const RelationManager&) = delete;
    RelationManager& operator=(const RelationManager&) = delete;

    FileManager& file() { return file_; }

    // Counts a use of the file by a window of this thread.
    void open() { file_.add_use(); }
    // Ends one use; the last one closes the file.
    void close() { file_.drop_use(); }

    // Writes the buffer back over the row read last. With `show_theirs` a
    // row changed by another station is reported with message 8 instead of 7.
    bool change(bool show_theirs = false);
    // Deletes the row read last, after message 11 when `confirm` is set.
    bool remove(bool confirm = false);

  private:
    FileManager& file_;
};

}  // namespace fb::dict
