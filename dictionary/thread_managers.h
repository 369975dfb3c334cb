// The file and relation managers of the calling thread: one pair per TPS
// file, built when the thread starts (in the order SBY, FBD, BAL, JOP, SEC,
// STR, PRD, GTV, TVR) and freed when it ends, closing every file still open.
// No two threads share a manager, a record buffer or an open file, so two
// windows on two threads never share a position.
//
//   dict::relation_manager(FileId::SBY).open();      // window init
//   dict::FileManager& sby = dict::file_manager(FileId::SBY);
//   if (sby.first(1)) ... thread_records().SBY.NOM() ...
//   dict::relation_manager(FileId::SBY).close();     // window kill
//
// FNM, the flat settings file, is reached through dictionary/fnm_file.h.
#pragma once

#include <array>
#include <memory>

#include "dictionary/file_manager.h"
#include "dictionary/relation_manager.h"

namespace fb::dict {

class ThreadManagers {
  public:
    explicit ThreadManagers(platform::FileSystem& fs = platform::os_file_system());
    ~ThreadManagers();
    ThreadManagers(const ThreadManagers&) = delete;
    ThreadManagers& operator=(const ThreadManagers&) = delete;

    // FNM has no manager here: asking for it is a programming error.
    FileManager& file(FileId file);
    RelationManager& relation(FileId file);

  private:
    struct Pair {
        std::unique_ptr<FileManager> file;
        std::unique_ptr<RelationManager> relation;
    };
    std::array<Pair, kFileCount> pairs_;
};

// Builds the calling thread's managers afresh (closing files of a set built
// before).
void build_thread_managers(platform::FileSystem& fs = platform::os_file_system());
// Frees them, closing the files still open.
void free_thread_managers();
bool thread_managers_built();
// The calling thread's managers, built on first use when the thread did not
// build them.
ThreadManagers& thread_managers();
FileManager& file_manager(FileId file);
RelationManager& relation_manager(FileId file);

}  // namespace fb::dict
