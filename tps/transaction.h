// Transactions: changes to several files that succeed or fail together.
//
// A file joins by logout: it begins an access, stays active and holds its
// commits back until the transaction ends. Its control file (the default
// "tps.tcf" of its folder, unless one control file was set for the process)
// joins the list of control files, each listed once (names compared without
// regard to case); more than 100 is check 2183.
//
// Commit. One changed file is committed alone. With several:
//   1. The transaction number N is the local time in seconds. N is inserted
//      into every control file, each committed; a control file that already
//      holds N makes it N + 1 and the insertion start again.
//   2. Each changed file's transaction reference record (key 0xFF) is
//      replaced by one naming N and its control file ("C:\tpS.TCF" for the
//      default one), and the file is prepared (commit phase 1). A failure
//      resets the files already prepared and stops.
//   3. N is deleted from every control file and each committed. When every
//      file was prepared, the transaction is committed here: recovery of any
//      file rolls forward from now on, and back before.
//   4. Every changed file finishes (commit phase 2).
//   5. Every file leaves the transaction; changes not committed are dropped
//      and its locks released.
// Rollback drops every listed file's uncommitted changes and releases it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tps/error.h"

namespace fb::tps {

class Pager;

inline constexpr std::size_t kMaxControlFiles = 100;

// The transaction number for a local time: seconds since 1970-01-01 of the
// local calendar.
std::uint32_t transaction_number_now();

class Transaction {
  public:
    explicit Transaction(platform::FileSystem& fs) : fs_(fs) {}
    // An unfinished transaction is rolled back.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The control file for every file of the process (the "TCF" option);
    // empty means each file's default control file.
    void set_control_file(std::string path) { control_file_ = std::move(path); }
    const std::string& control_file() const { return control_file_; }

    Status logout(Pager& file);
    Status commit();
    void rollback();

    bool active() const { return !files_.empty(); }
    std::size_t file_count() const { return files_.size(); }
    const std::vector<std::string>& control_files() const { return control_files_; }
    // The number the last multi-file commit used (0 before any).
    std::uint32_t last_number() const { return last_number_; }

  private:
    Status commit_several(const std::vector<Pager*>& changed);
    void end();

    platform::FileSystem& fs_;
    std::string control_file_;
    std::vector<Pager*> files_;
    std::vector<std::string> control_files_;
    std::uint32_t last_number_ = 0;
};

}  // namespace fb::tps
