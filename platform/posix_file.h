// The operating system's files on POSIX systems.
//
// Paths: "\" and "/" both separate folders; "\" is turned into "/" here.
//
// Byte-range locks are open-file-description locks (F_OFD_SETLK, never
// waiting): they belong to one open File, so two File objects on one file
// exclude each other inside one process as between processes, and closing a
// File (or the process ending) frees its locks. A File cannot lock a range
// overlapping one it already holds, and unlock names exactly a locked range.
// A file this process may only read is opened read-only; its locks are then
// shared locks (the system allows no other kind), which still exclude every
// exclusive lock of a writer.
//
// Share modes. The system has no share modes, so openers agree on them
// through shared locks on four reserved bytes below the engine's lock region
// (0x80000000 and up) and far beyond any data:
//
//   kShareLockBase + 0  held by every opener           ("open for reading")
//   kShareLockBase + 1  held by ReadWrite openers      ("open for writing")
//   kShareLockBase + 2  held by DenyRead/DenyAll       ("denies reading")
//   kShareLockBase + 3  held by DenyWrite/DenyAll      ("denies writing")
//
// An opener first takes its shared locks, then tests (F_OFD_GETLK with an
// exclusive lock, which only other openers' locks can block) the bytes it must
// find free: "denies reading" always (every opener reads), "denies writing"
// when it writes, "open for reading" when it denies reading and "open for
// writing" when it denies writing. A conflict closes the file again: code 5.
// Because every opener takes before it tests, of two conflicting openers
// racing at least one sees the other; both may fail, none wrongly succeeds.
// Remove and rename refuse a file somebody holds open (its first byte is
// locked); copy refuses a source that denies reading and a target held open.
// These bytes are never data and the engine never locks them: try_lock refuses
// a range touching them.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace fb::platform {

inline constexpr std::uint64_t kShareLockBase = 0x7FFFFF00ull;
inline constexpr std::uint64_t kShareLockBytes = 4;

class PosixFileSystem : public FileSystem {
  public:
    IoStatus open(const std::string& path, Access access, Share share, bool create,
                  std::unique_ptr<File>& out) override;
    bool exists(const std::string& path) override;
    bool is_directory(const std::string& path) override;
    IoStatus remove(const std::string& path) override;
    IoStatus rename(const std::string& from, const std::string& to) override;
    IoStatus copy(const std::string& from, const std::string& to) override;
    IoStatus open_temporary(const std::string& folder, std::unique_ptr<File>& out) override;
};

}  // namespace fb::platform
