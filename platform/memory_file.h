// An in-memory file system for tests of everything that stores files.
//
// It keeps the rules of the real one: a file's folder must exist to create it
// (code 3), share modes conflict as on the operating system (code 5),
// byte-range locks exclude between different open File objects (and a File
// cannot lock a range overlapping one it holds itself), paths use "\" or "/".
//
// Durability model. Every file has a durable image (what a crash leaves) and
// its current content. Writes and truncates change the current content and are
// remembered as pending until a flush of any File on that file makes the whole
// current content durable (as fdatasync does for the file, not for one
// descriptor). Creating, removing, renaming and copying files and making
// folders are durable at once.
//
// Faults. fail_write / fail_flush make the Nth write (or flush) from now fail
// with an I/O error, once or from then on; a failed write changes nothing and a
// failed flush leaves the pending writes pending. crash() simulates a machine
// stopping: each file becomes its durable image plus, in crash_keeping(), a
// chosen subset of its pending writes applied in their order (a torn write
// set), and every open File dies: its calls fail with an I/O error and its
// locks and share modes are gone, so a test reopens the files.
//
// Thread-safe: one mutex guards the whole file system; File objects may be
// used from any thread and may outlive the MemoryFileSystem.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace fb::platform {

// A write or truncate not yet made durable by a flush.
struct PendingWrite {
    enum class Kind { Write, Truncate };
    std::uint64_t sequence = 0;  // global order of all writes and truncates, from 1
    std::string path;            // normalized ("/" separators)
    Kind kind = Kind::Write;
    std::uint64_t offset = 0;  // Write: where; Truncate: the new size
    std::vector<std::uint8_t> data;
};

class MemoryFileSystem : public FileSystem {
  public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    IoStatus open(const std::string& path, Access access, Share share, bool create,
                  std::unique_ptr<File>& out) override;
    bool exists(const std::string& path) override;
    bool is_directory(const std::string& path) override;
    IoStatus remove(const std::string& path) override;
    IoStatus rename(const std::string& from, const std::string& to) override;
    IoStatus copy(const std::string& from, const std::string& to) override;
    IoStatus open_temporary(const std::string& folder, std::unique_ptr<File>& out) override;

    // Makes a folder and any missing folders above it. The root "/" and the
    // working folder "" always exist. Code 5 when a file has that name.
    IoStatus make_directory(const std::string& path);

    // Direct access for tests: the current content of a file (empty when
    // missing) and replacing it (durably, creating the file; its folder must
    // exist).
    std::vector<std::uint8_t> contents(const std::string& path);
    IoStatus set_contents(const std::string& path, std::vector<std::uint8_t> data);

    // Fault injection. n = 1 is the next call. With sticky, every call from the
    // Nth on fails until clear_faults().
    void fail_write(std::uint64_t n, bool sticky = false, int sys_errno = EIO);
    void fail_flush(std::uint64_t n, bool sticky = false, int sys_errno = EIO);
    void clear_faults();

    // Calls made so far (failed ones included).
    std::uint64_t write_count();
    std::uint64_t flush_count();

    // Writes and truncates not yet flushed, in their order.
    std::vector<PendingWrite> pending_writes();

    // Crash: files revert to their durable image; every open File dies.
    void crash();
    // Crash keeping the pending writes for which keep returns true (applied in
    // order over the durable image).
    void crash_keeping(const std::function<bool(const PendingWrite&)>& keep);

    // Number of open File objects (dead ones excluded).
    std::size_t open_count();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace fb::platform
