// The manager of FNM, the flat settings file (FNM.DAT in the working folder),
// on one thread: the same counted, lazy opening as the TPS files' managers,
// over dictionary/fnm_file.h, with the record in the thread's FNM buffer.
//
// Opening (on the first record operation after add_use()): shared, others
// may read and write, created empty when missing. Write access refused
// gives message 2 and the file is used for reading only; a missing file
// that cannot be created is message 12, any other failure 26 (both end the
// program); an operation before any window of the thread opened the file is
// message 42. %File shows "FNM". Reading when the file holds no record is
// quiet (error 33); other read failures are message 1, a failed add message
// 4, a failed write back message 28.
#pragma once

#include <string>

#include "dictionary/fnm_file.h"

namespace fb::dict {

class FnmManager {
  public:
    // folder "" is the working folder.
    explicit FnmManager(platform::FileSystem& fs = platform::os_file_system(),
                        std::string folder = {});
    FnmManager(const FnmManager&) = delete;
    FnmManager& operator=(const FnmManager&) = delete;

    void add_use() { ++uses_; }
    void drop_use();
    int uses() const { return uses_; }
    bool is_open() const { return file_.is_open(); }
    bool read_only() const { return read_only_; }
    bool ensure_open();

    // The first record into the thread's FNM buffer.
    bool read_first();
    // The thread's FNM buffer as a new record, or over the one read or added last.
    bool insert();
    bool write_back();

    int error() const { return error_; }
    FnmFile& file() { return file_; }

  private:
    bool fail(int code, int message);

    platform::FileSystem& fs_;
    FnmFile file_;
    int uses_ = 0;
    bool read_only_ = false;
    int error_ = 0;
};

}  // namespace fb::dict
