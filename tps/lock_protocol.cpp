// The lock layout and retry rules are stated in lock_protocol.h.
#include "tps/lock_protocol.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "tps/trace_log.h"

namespace fb::tps {

namespace {

constexpr int kBriefAttempts = 3;

void pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The platform code is cast straight to Error, so its number is reused unchanged; the system errno
// goes along.
Status from_io(const platform::IoStatus& io) {
    return Status{static_cast<Error>(io.code), io.sys_errno, {}};
}

}  // namespace

// Only code 5 (the range is taken by someone else) is retried; any other failure returns at once.
// With LockWait::Unlimited the loop ends only on success or on another code.
Status take_lock(platform::File& file, std::uint64_t offset, std::uint64_t length, LockWait wait) {
    for (int attempt = 1;; ++attempt) {
        const platform::IoStatus io = file.try_lock(offset, length);
        if (io.ok()) return Status::success();
        if (io.code != 5) return from_io(io);
        // Brief example: attempts 1 and 2 fail and each is followed by a 1 ms pause; attempt 3
        // fails and gives error 5 without a third pause.
        if (wait == LockWait::Brief && attempt >= kBriefAttempts)
            return Status::error(Error::AccessDenied);
        pause();
    }
}

Status take_lock_within(platform::File& file, std::uint64_t offset, std::uint64_t length,
                        std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const platform::IoStatus io = file.try_lock(offset, length);
        if (io.ok()) return Status::success();
        if (io.code != 5) return from_io(io);
        // The deadline is checked only after an attempt, so a zero limit still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline) return Status::error(Error::AccessDenied);
        pause();
    }
}

// The first slot comes from the clock. At 4,000,000 hundredths since midnight the slot is 4000000
// % 1023 = 70.
FileLocks::FileLocks(platform::File& file, platform::Share share)
    : file_(file),
      share_(share),
      slot_(static_cast<std::uint32_t>(platform::local_now().hundredths_since_midnight()) %
            kReaderSlots) {}

FileLocks::~FileLocks() {
    release_all();
}

Status FileLocks::take_reader(LockWait wait) {
    // Nothing to do outside deny none, or when this object already holds a slot.
    if (!uses_readers() || reader_held_) return Status::success();
    for (int attempt = 1;; ++attempt) {
        const platform::IoStatus io = file_.try_lock(kLockBase + slot_, 1);
        if (io.ok()) {
            reader_held_ = true;
            // The locked byte is recorded here, because release_reader unlocks by this value.
            reader_held_slot_ = slot_;
            return Status::success();
        }
        if (io.code != 5) return from_io(io);
        // A taken slot moves the next attempt to the following one. From 1022 it wraps to 0.
        slot_ = (slot_ + 1) % kReaderSlots;
        if (wait == LockWait::Brief && attempt >= kBriefAttempts)
            return Status::error(Error::AccessDenied);
        pause();
    }
}

void FileLocks::release_reader() {
    if (!reader_held_) return;
    (void)file_.unlock(kLockBase + reader_held_slot_, 1);
    reader_held_ = false;
}

Status FileLocks::take_writer_gate(LockWait wait, bool force) {
    // Force takes the gate in other share modes too. The wait-limited variant below has no force,
    // so outside deny none it always succeeds without locking.
    if (gate_held_ || (!uses_readers() && !force)) return Status::success();
    FB_TRY(take_lock(file_, kWriterGate, 1, wait));
    gate_held_ = true;
    return Status::success();
}

Status FileLocks::take_writer_gate_within(std::chrono::milliseconds limit) {
    if (gate_held_ || !uses_readers()) return Status::success();
    FB_TRY(take_lock_within(file_, kWriterGate, 1, limit));
    gate_held_ = true;
    return Status::success();
}

void FileLocks::release_writer_gate() {
    if (!gate_held_) return;
    (void)file_.unlock(kWriterGate, 1);
    gate_held_ = false;
}

Status FileLocks::take_commit_lock(LockWait wait) {
    if (commit_held_ || !uses_commit_lock()) return Status::success();
    // The commit lock covers the reader slots: a slot this file holds would
    // make it wait for itself.
    release_reader();
    // The range starts at kLockBase and is kReaderSlots long, so it overlaps every reader slot. It
    // is granted only when no reader holds one.
    FB_TRY(take_lock(file_, kLockBase, kReaderSlots, wait));
    commit_held_ = true;
    return Status::success();
}

void FileLocks::release_commit_lock() {
    if (!commit_held_) return;
    (void)file_.unlock(kLockBase, kReaderSlots);
    commit_held_ = false;
}

Status FileLocks::lock(LockKind kind, std::uint32_t number, LockWait wait) {
    // A request may name a kind or a number, not both.
    if (kind != LockKind::None && number != 0) return Status::check(2328);
    switch (kind) {
        case LockKind::None:
            return hold(number, wait);
        case LockKind::ReaderSlot:
            return take_reader(wait);
        case LockKind::CommitLock:
            return take_commit_lock(wait);
        case LockKind::WriterGate:
            return take_writer_gate(wait);
    }
    // Reached only for a value outside the four enumerators.
    return Status::check(2328);
}

Status FileLocks::unlock(LockKind kind, std::uint32_t number) {
    if (kind != LockKind::None && number != 0) return Status::check(2352);
    switch (kind) {
        case LockKind::None:
            release_hold(number);
            break;
        case LockKind::ReaderSlot:
            release_reader();
            break;
        case LockKind::CommitLock:
            release_commit_lock();
            break;
        case LockKind::WriterGate:
            release_writer_gate();
            break;
    }
    return Status::success();
}

Status FileLocks::hold(std::uint32_t n, LockWait wait) {
    // Re-entrant: a number this object already holds only gets its count raised, with no file lock
    // call. For example, hold(7) twice, then release_hold(7) once, keeps the byte at kHoldBase +
    // 7. The second release unlocks it.
    auto it = holds_.find(n);
    if (it != holds_.end()) {
        ++it->second;
        return Status::success();
    }
    for (int attempt = 1;; ++attempt) {
        const platform::IoStatus io = file_.try_lock(kHoldBase + n, 1);
        if (io.ok()) break;
        if (tracing()) trace("LockFile failed with error " + std::to_string(io.sys_errno));
        if (io.code != 5) return from_io(io);
        if (wait == LockWait::Brief && attempt >= kBriefAttempts)
            return Status::error(Error::AccessDenied);
        pause();
    }
    holds_[n] = 1;
    return Status::success();
}

Status FileLocks::test_hold(std::uint32_t n, LockWait wait) {
    // A number held here counts as available without testing the file.
    if (holds_.count(n) != 0) return Status::success();
    for (int attempt = 1;; ++attempt) {
        const platform::IoStatus io = file_.test_lock(kHoldBase + n, 1);
        if (io.ok()) return Status::success();
        if (tracing()) trace("LockFile failed with error " + std::to_string(io.sys_errno));
        if (io.code != 5) return from_io(io);
        if (wait == LockWait::Brief && attempt >= kBriefAttempts)
            return Status::error(Error::AccessDenied);
        pause();
    }
}

void FileLocks::release_hold(std::uint32_t n) {
    auto it = holds_.find(n);
    if (it == holds_.end()) return;
    // The byte is unlocked only when the count drops to zero.
    if (--it->second > 0) return;
    (void)file_.unlock(kHoldBase + n, 1);
    holds_.erase(it);
}

int FileLocks::hold_count(std::uint32_t n) const {
    auto it = holds_.find(n);
    return it == holds_.end() ? 0 : it->second;
}

void FileLocks::release_all() {
    release_reader();
    release_writer_gate();
    release_commit_lock();
    // Each held number is unlocked once, whatever its count, and the map is then emptied.
    for (const auto& [n, count] : holds_)
        (void)file_.unlock(kHoldBase + n, 1);
    holds_.clear();
}

}  // namespace fb::tps
