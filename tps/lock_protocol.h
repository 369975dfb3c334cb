// Byte-range locks that let many readers and one writer share a file.
//
// Every lock is a short range in the region that begins at 0x80000000, far
// beyond any data:
//
//   0x80000000 + slot      1     reader slot (slot 0..1022) of one idle reader
//   0x80000000             1023  commit lock: covers every reader slot
//   0x80000000 + 1023      1     writer gate
//   0x80000000 + 1025 + N  1     hold or lock of number N (record or table)
//
// Readers hold one slot while they read; a writer holds the gate for its
// whole access; a commit holds the commit lock, which it can only get when no
// reader holds a slot, so a reader never sees a half-written file. Holds use
// their own bytes and do not interact with the others.
//
// Taking a lock makes up to 3 attempts 1 ms apart, or retries without limit
// when the caller waits as long as needed. A failed attempt at a reader slot
// moves the slot on by one (modulo 1023) for the next attempt; the slot starts
// at the clock's hundredths since midnight modulo 1023. A file opened deny
// none uses the whole protocol; deny write only the commit lock; other modes
// none (nobody else can have the file open).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>

#include "platform/file.h"
#include "tps/error.h"

namespace fb::tps {

inline constexpr std::uint64_t kLockBase = 0x80000000ull;
inline constexpr std::uint32_t kReaderSlots = 1023;
inline constexpr std::uint64_t kWriterGate = kLockBase + 1023;
inline constexpr std::uint64_t kHoldBase = kLockBase + 1025;

enum class LockWait { Brief, Unlimited };

// The lock kinds a request may name instead of a number.
enum class LockKind { None, ReaderSlot, CommitLock, WriterGate };

// Takes [offset, offset + length) on file with the retry rule above (no slot
// moving); error 5 when the brief attempts all failed, or the system error.
Status take_lock(platform::File& file, std::uint64_t offset, std::uint64_t length, LockWait wait);
// The same, retrying every millisecond until `limit` has passed (at least one
// attempt); error 5 when it is still taken then.
Status take_lock_within(platform::File& file, std::uint64_t offset, std::uint64_t length,
                        std::chrono::milliseconds limit);

// The lock state of one open physical file.
class FileLocks {
  public:
    FileLocks(platform::File& file, platform::Share share);
    FileLocks(const FileLocks&) = delete;
    FileLocks& operator=(const FileLocks&) = delete;
    ~FileLocks();

    bool uses_readers() const { return share_ == platform::Share::DenyNone; }
    bool uses_commit_lock() const {
        return share_ == platform::Share::DenyNone || share_ == platform::Share::DenyWrite;
    }

    // Reader slot (deny none only; otherwise nothing to do).
    Status take_reader(LockWait wait);
    void release_reader();
    bool holds_reader() const { return reader_held_; }
    std::uint32_t reader_slot() const { return slot_; }

    // Writer gate (deny none; force takes it in other modes too, for repair).
    Status take_writer_gate(LockWait wait, bool force = false);
    // Deny none: the gate, waiting at most `limit` (error 5 after it). Taken
    // before an access begins, the access keeps it (a wait-limited start).
    Status take_writer_gate_within(std::chrono::milliseconds limit);
    void release_writer_gate();
    bool holds_writer_gate() const { return gate_held_; }

    // Commit lock (deny none and deny write).
    Status take_commit_lock(LockWait wait);
    void release_commit_lock();
    bool holds_commit_lock() const { return commit_held_; }

    // One request for a lock kind or for the byte of a number (kind None): a
    // request that names a number and a kind at once is check 2328 (lock)
    // or 2352 (unlock).
    Status lock(LockKind kind, std::uint32_t number, LockWait wait);
    Status unlock(LockKind kind, std::uint32_t number);

    // Holds and table locks on number n: the first hold of a number places
    // its byte lock, later holds of the same number are counted, the last
    // release removes it. Every failed attempt at the byte is written to the
    // trace log as "LockFile failed with error " and the system error number.
    Status hold(std::uint32_t n, LockWait wait);
    void release_hold(std::uint32_t n);
    // Whether hold(n, wait) would succeed, with the same attempts and trace
    // lines, taking nothing: one lock test per attempt where a hold would take
    // the byte and give it back.
    Status test_hold(std::uint32_t n, LockWait wait);
    int hold_count(std::uint32_t n) const;

    // Releases the reader slot and the writer gate (what an access took).
    void release_access_locks() {
        release_reader();
        release_writer_gate();
    }
    // Releases everything (the file is being closed).
    void release_all();

  private:
    platform::File& file_;
    platform::Share share_;
    std::uint32_t slot_;
    bool reader_held_ = false;
    std::uint32_t reader_held_slot_ = 0;
    bool gate_held_ = false;
    bool commit_held_ = false;
    std::map<std::uint32_t, int> holds_;
};

// Releases a lock of a FileLocks when it goes out of scope.
class CommitLockGuard {
  public:
    explicit CommitLockGuard(FileLocks& locks) : locks_(&locks) {}
    ~CommitLockGuard() {
        if (locks_ != nullptr) locks_->release_commit_lock();
    }
    // Keeps the lock (its owner releases it later).
    void keep() { locks_ = nullptr; }
    CommitLockGuard(const CommitLockGuard&) = delete;
    CommitLockGuard& operator=(const CommitLockGuard&) = delete;

  private:
    FileLocks* locks_;
};

// Takes a hold of number n and gives it back when it goes out of scope
// (unless kept: its owner then releases it later).
class HoldGuard {
  public:
    HoldGuard(FileLocks& locks, std::uint32_t n, LockWait wait) : n_(n) {
        status_ = locks.hold(n, wait);
        if (status_.ok()) locks_ = &locks;
    }
    ~HoldGuard() {
        if (locks_ != nullptr) locks_->release_hold(n_);
    }
    HoldGuard(const HoldGuard&) = delete;
    HoldGuard& operator=(const HoldGuard&) = delete;
    const Status& status() const { return status_; }
    void keep() { locks_ = nullptr; }

  private:
    FileLocks* locks_ = nullptr;
    std::uint32_t n_;
    Status status_;
};

}  // namespace fb::tps
