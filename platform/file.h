// A file as the storage engine sees it: reads and writes at 64-bit offsets,
// size, truncate, flush to stable storage, and exclusive byte-range locks that
// do not block. Two open File objects on one path exclude each other's locks
// even inside one process (as separate programs would).
//
// The engine reaches files only through FileSystem and File, so tests can put
// an in-memory file system with injected failures and crashes underneath it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fb::platform {

// Outcome of a file-system call, with the codes the engine reports:
// 0 success, 2 file not found, 3 path not found, 5 access denied or sharing
// violation, 4 too many open files, 8 out of memory; kIoError for any other
// failure of the system call (errno in sys_errno).
struct IoStatus {
    static constexpr int kIoError = 90;

    int code = 0;
    int sys_errno = 0;

    bool ok() const { return code == 0; }
    static IoStatus success() { return {}; }
    static IoStatus error(int code, int sys_errno = 0) { return {code, sys_errno}; }
};

enum class Access { Read, ReadWrite };

// What other openers of the same file may do while this one has it open.
enum class Share { DenyNone, DenyWrite, DenyRead, DenyAll };

class File {
  public:
    virtual ~File() = default;

    // Reads up to size bytes at offset; bytes_read tells how many were there
    // (fewer at the end of the file). Not an error when short.
    virtual IoStatus read(std::uint64_t offset, void* buffer, std::size_t size,
                          std::size_t& bytes_read) = 0;
    // Writes all size bytes at offset, growing the file when needed.
    virtual IoStatus write(std::uint64_t offset, const void* data, std::size_t size) = 0;
    virtual IoStatus size(std::uint64_t& out) = 0;
    virtual IoStatus truncate(std::uint64_t size) = 0;
    // Makes every write before it durable (fdatasync on POSIX).
    virtual IoStatus flush() = 0;

    // Exclusive lock of [offset, offset + length). Never waits: code 5 when
    // another open file (of this or any process) holds an overlapping lock,
    // and also when this open file already holds one (locks do not nest).
    virtual IoStatus try_lock(std::uint64_t offset, std::uint64_t length) = 0;
    // Releases exactly a range locked before (kIoError when there is none).
    virtual IoStatus unlock(std::uint64_t offset, std::uint64_t length) = 0;
    // Whether try_lock of [offset, offset + length) would succeed now, without
    // taking anything: success when it would, code 5 when it would be refused.
    // Files that cannot test take the range and give it back.
    virtual IoStatus test_lock(std::uint64_t offset, std::uint64_t length) {
        IoStatus s = try_lock(offset, length);
        if (!s.ok()) return s;
        return unlock(offset, length);
    }
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Opens path; with create, a missing file is created empty (its folder
    // must exist: code 3 otherwise). A share conflict with another open of the
    // same file is code 5.
    virtual IoStatus open(const std::string& path, Access access, Share share, bool create,
                          std::unique_ptr<File>& out) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual bool is_directory(const std::string& path) = 0;
    // Remove and rename refuse a file that is open (code 5); rename never
    // replaces an existing file (code 5); copy replaces its target.
    virtual IoStatus remove(const std::string& path) = 0;
    virtual IoStatus rename(const std::string& from, const std::string& to) = 0;
    virtual IoStatus copy(const std::string& from, const std::string& to) = 0;
    // Opens a new, empty scratch file in folder ("" is the working folder),
    // read-write, that no path names: nobody else can open it and it is gone
    // when closed, even after a crash. Code 5 on a file system without such
    // files.
    virtual IoStatus open_temporary(const std::string& folder, std::unique_ptr<File>& out) {
        (void)folder;
        out.reset();
        return IoStatus::error(5);
    }
};

// The operating system's files.
FileSystem& os_file_system();

}  // namespace fb::platform
