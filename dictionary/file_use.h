// A window's use of a file for its lifetime: counts a use with the thread's
// relation manager when constructed and ends it when destroyed, so the file
// is closed after the last window of the thread that used it has gone,
// whichever way the window's procedure returns.
#pragma once

#include "dictionary/thread_managers.h"

namespace fb::dict {

class FileUse {
  public:
    explicit FileUse(FileId file) : relation_(relation_manager(file)) { relation_.open(); }
    ~FileUse() { relation_.close(); }
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;

    FileManager& file() { return relation_.file(); }
    RelationManager& relation() { return relation_; }

  private:
    RelationManager& relation_;
};

}  // namespace fb::dict
