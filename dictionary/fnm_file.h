// The settings file FNM.DAT, which keeps the database path.
//
// Byte layout: consecutive FNM records (the layout table's FNM record: 120
// bytes, PATH_BIK then PATH_SEC) and nothing else: no header, no separators.
// Like every file of the program, FNM is declared with the OEM attribute, so
// its text is stored in the OEM code page and converted to and from the
// record buffer's Windows-1251 text on every write and read. Bytes after the
// last whole record (a torn append) are not a record and are overwritten by
// the next add. The program uses only the first record.
//
// The file lies in the working folder (or a folder given by the caller) and is
// created empty when missing. Operations return the engine's error codes
// (0 success, 2, 3, 5, ... 33 no such record, 37 not open, 90 I/O failure);
// the caller raises the messages.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "dictionary/records.h"
#include "platform/file.h"

namespace fb::dict {

inline constexpr std::size_t kFnmRecordSize = FnmSettingsRecord::kSize;
inline constexpr std::size_t kFnmFieldSize = fields_of(FileId::FNM)[1].width;
inline constexpr std::string_view kFnmFileName = "FNM.DAT";

// The FNM record buffer, with the names the settings code uses for its two
// fields.
class FnmRecord : public FnmSettingsRecord {
  public:
    static FnmRecord from_bytes(const void* data) {
        FnmRecord r;
        std::memcpy(r.data(), data, kFnmRecordSize);
        return r;
    }

    std::string_view path_bik() const { return PATH_BIK(); }
    std::string_view path_sec() const { return PATH_SEC(); }
    // Store the first 60 bytes of text, padded with spaces.
    void set_path_bik(std::string_view text) { set_PATH_BIK(text); }
    void set_path_sec(std::string_view text) { set_PATH_SEC(text); }
};

class FnmFile {
  public:
    // folder "" is the working folder.
    FnmFile(platform::FileSystem& fs, std::string folder = {});
    ~FnmFile();
    FnmFile(const FnmFile&) = delete;
    FnmFile& operator=(const FnmFile&) = delete;

    // Opens the file shared (others may read and write), creating it empty
    // when missing.
    int open(platform::Access access = platform::Access::ReadWrite);
    void close();
    bool is_open() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // Reads the first record; 33 when the file holds none. On failure the
    // record is left as it was.
    int read_first(FnmRecord& record);
    // Appends a record, which becomes the current one, and flushes.
    int add(const FnmRecord& record);
    // Writes the record over the current one (the one read or added last)
    // and flushes; 33 when there is none.
    int write_back(const FnmRecord& record);
    // Whole records in the file.
    int count(std::uint64_t& records);

  private:
    platform::FileSystem& fs_;
    std::string path_;
    std::unique_ptr<platform::File> file_;
    std::int64_t current_ = -1;  // record number of the current record
};

}  // namespace fb::dict
