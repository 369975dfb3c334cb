// FNM as a window opens it: FNM.DAT in the program's working folder
// (app/environment.h), created empty when missing. A file that cannot be
// opened ends the program through the error reporter: message 12 when it
// could not be created, 26 when it exists but could not be opened. Reads go
// into the calling thread's FNM record buffer.
#pragma once

#include <optional>
#include <string>

#include "dictionary/fnm_file.h"

namespace fb::app {

class FnmAccess {
  public:
    FnmAccess();
    ~FnmAccess();
    FnmAccess(const FnmAccess&) = delete;
    FnmAccess& operator=(const FnmAccess&) = delete;

    // Opens the file; on failure raises 12 or 26 (which end the program) and
    // returns false (only seen when a test's terminate hook returns).
    bool open();
    void close() { file_.close(); }
    bool is_open() const { return file_.is_open(); }

    // Reads the first record into the thread's FNM buffer and `record`; the
    // engine's code (33 when the file holds none).
    int read_first(dict::FnmRecord& record);
    // FNM:PATH_SEC of the first record, trailing spaces kept; "" when there is none.
    std::string first_path();

    dict::FnmFile& file() { return file_; }

  private:
    dict::FnmFile file_;
};

// Reads the first FNM record and makes its PATH_SEC (trailing spaces removed)
// the database path: P_BAZA and the full names of the nine TPS files.
void take_database_path(FnmAccess& fnm);

}  // namespace fb::app
