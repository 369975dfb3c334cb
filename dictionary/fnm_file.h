// The settings file FNM.DAT, which keeps the database path.
//
// Byte layout: consecutive records of kFnmRecordSize (120) bytes and nothing
// else: no header, no separators. A record is the FNM record buffer as it is
// in memory: PATH_BIK (60 bytes) then PATH_SEC (60 bytes), Windows-1251 text
// padded with spaces. Bytes after the last whole record (a torn append) are
// not a record and are overwritten by the next add. The program uses only the
// first record.
//
// The file lies in the working folder (or a folder given by the caller) and is
// created empty when missing. Operations return the engine's error codes
// (0 success, 2, 3, 5, ... 33 no such record, 37 not open, 90 I/O failure);
// the caller raises the messages.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace fb::dict {

inline constexpr std::size_t kFnmRecordSize = 120;
inline constexpr std::size_t kFnmFieldSize = 60;
inline constexpr std::string_view kFnmFileName = "FNM.DAT";

// One FNM record: the 120 raw bytes and views of its two fields.
struct FnmRecord {
    std::array<char, kFnmRecordSize> bytes;

    FnmRecord() { bytes.fill(' '); }
    static FnmRecord from_bytes(const void* data) {
        FnmRecord r;
        std::memcpy(r.bytes.data(), data, kFnmRecordSize);
        return r;
    }

    std::string_view path_bik() const { return {bytes.data(), kFnmFieldSize}; }
    std::string_view path_sec() const { return {bytes.data() + kFnmFieldSize, kFnmFieldSize}; }
    // Store the first 60 bytes of text, padded with spaces.
    void set_path_bik(std::string_view text) { set(0, text); }
    void set_path_sec(std::string_view text) { set(kFnmFieldSize, text); }

  private:
    void set(std::size_t at, std::string_view text) {
        std::size_t n = text.size() < kFnmFieldSize ? text.size() : kFnmFieldSize;
        std::memcpy(bytes.data() + at, text.data(), n);
        std::memset(bytes.data() + at + n, ' ', kFnmFieldSize - n);
    }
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
