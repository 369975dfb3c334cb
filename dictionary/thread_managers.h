// The file and relation managers of the calling thread: one pair per TPS
// file and the manager of the flat file FNM, built when the thread starts (in
// the order SBY, FBD, BAL, FNM, JOP, SEC, STR, PRD, GTV, TVR) and freed when
// it ends, closing every file still open.
// No two threads share a manager, a record buffer or an open file, so two
// windows on two threads never share a position.
//
//   dict::relation_manager(FileId::SBY).open();      // window init
//   dict::FileManager& sby = dict::file_manager(FileId::SBY);
//   if (sby.first(1)) ... thread_records().SBY.NOM() ...
//   dict::relation_manager(FileId::SBY).close();     // window kill
//
//   dict::thread_managers().fnm().add_use(); ... fnm().read_first() ...
#pragma once

#include <array>
#include <memory>

#include "dictionary/file_manager.h"
#include "dictionary/fnm_manager.h"
#include "dictionary/relation_manager.h"

namespace fb::dict {

class ThreadManagers {
  public:
    // FNM.DAT lies in `fnm_folder` ("" the working folder).
    explicit ThreadManagers(platform::FileSystem& fs = platform::os_file_system(),
                            const std::string& fnm_folder = {});
    ~ThreadManagers();
    ThreadManagers(const ThreadManagers&) = delete;
    ThreadManagers& operator=(const ThreadManagers&) = delete;

    // The TPS files; FNM has its own manager, and asking for it here is a
    // programming error.
    FileManager& file(FileId file);
    RelationManager& relation(FileId file);
    FnmManager& fnm() { return *fnm_; }

  private:
    struct Pair {
        std::unique_ptr<FileManager> file;
        std::unique_ptr<RelationManager> relation;
    };
    std::array<Pair, kFileCount> pairs_;
    std::unique_ptr<FnmManager> fnm_;
};

// Builds the calling thread's managers afresh (closing files of a set built
// before).
void build_thread_managers(platform::FileSystem& fs = platform::os_file_system(),
                           const std::string& fnm_folder = {});
// Frees them, closing the files still open.
void free_thread_managers();
bool thread_managers_built();
// The calling thread's managers, built on first use when the thread did not
// build them.
ThreadManagers& thread_managers();
FileManager& file_manager(FileId file);
RelationManager& relation_manager(FileId file);

}  // namespace fb::dict
