// Transaction control files: a TPS file used as a set of transaction
// numbers. Each in-flight multi-file transaction is one record whose key part
// is its 4-byte transaction number, little-endian, and whose data is empty.
// While a control file holds a transaction's number, every data file prepared
// for it rolls back when recovered; once the number is gone, they roll
// forward.
//
// The default control file of a data file is "tps.tcf" in the data file's
// folder; a data file's transaction reference record names "C:\tpS.TCF" for
// it (the name is kept as a sentinel, never opened).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "tps/error.h"

namespace fb::tps {

class Pager;

inline constexpr std::string_view kDefaultControlFileName = "tps.tcf";

// "tps.tcf" in the folder of data_path.
std::string default_control_file(std::string_view data_path);
// The control file a reference record names for data_path.
std::string resolve_control_file(std::string_view named, std::string_view data_path);
// Whether two control file names are the same file: drive, folder, name and
// extension compared without regard to case, "\" and "/" alike.
bool same_control_file(std::string_view a, std::string_view b);

// The key part of a transaction number's record.
std::string control_key(std::uint32_t number);

// Whether the control file at path still holds number (recovery's question).
// The file is opened read only, deny none; while the open is refused with
// error 5 it is tried again (for a while: then error 5 is returned and no
// decision is made). A file that cannot be opened otherwise, or cannot be
// read, counts as holding the number: the transaction did not commit.
Status control_file_holds(platform::FileSystem& fs, const std::string& path, std::uint32_t number,
                          bool& holds);

// A control file opened for a transaction (read/write, deny none, created
// when missing).
class ControlFile {
  public:
    static Status open(platform::FileSystem& fs, const std::string& path,
                       std::unique_ptr<ControlFile>& out);
    ~ControlFile();
    ControlFile(const ControlFile&) = delete;
    ControlFile& operator=(const ControlFile&) = delete;

    const std::string& path() const { return path_; }
    // Inserts the number and commits; present is true (nothing changed) when
    // it was there already.
    Status add(std::uint32_t number, bool& present);
    // Deletes the number (when there) and commits.
    Status remove(std::uint32_t number);
    Status contains(std::uint32_t number, bool& present);
    Status close();

  private:
    ControlFile(std::string path, std::unique_ptr<Pager> pager);
    std::string path_;
    std::unique_ptr<Pager> pager_;
};

}  // namespace fb::tps
