// Physical file objects: one per physical file for all the tables that use it.
//
// Tables of one process that name the same file (compared without regard to
// case) share one object: the pager with its page cache, the number counter
// and the lock state. Objects of files declared per thread are listed per
// thread, so two threads never share a page cache for such a file; the
// others are listed once for the process. An object counts its users and is
// destroyed with the last one (after a final commit and truncation, unless it
// failed an internal check). Its recursive mutex is the critical section
// every operation on it runs under.
//
// Holds and table locks place a one-byte lock at 0x80000000 + 1025 + N for
// number N (a record or table number). Inside one object, the first taker
// of a number places the byte; the same taker taking it again is counted,
// another taker is refused while it is taken. The byte is removed when its
// count drops to zero.
//
// An object in a transaction (table_transaction.h) belongs to the thread that
// logged it out until the transaction ends: other threads that enter it wait,
// and the holds and locks given back meanwhile stay placed until the end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "tps/error.h"
#include "tps/pager.h"

namespace fb::tps {

// Deferred writes: the commit waits until this many pages are dirty or this
// many operations have passed.
inline constexpr std::size_t kDeferredDirtyPages = 40;
inline constexpr std::size_t kDeferredOperations = 5000;

Status status_from_io(const platform::IoStatus& io);

class PhysicalFile {
  public:
    const std::string& path() const { return path_; }
    std::uint32_t mode() const { return mode_; }
    Pager& pager() { return *pager_; }
    std::recursive_mutex& mutex() { return mutex_; }
    platform::FileSystem& file_system() { return fs_; }
    int users() const { return users_; }
    // Changes whenever the pager is replaced (a reopen with a merged mode).
    std::uint64_t generation() const { return generation_; }

    // Takes number n for `owner`: busy (and Status ok) when another owner of
    // this object, or another open of the file, has it.
    Status lock_number(std::uint32_t n, const void* owner, bool& busy);
    // Gives number n back (nothing when `owner` does not have it).
    void unlock_number(std::uint32_t n, const void* owner);
    // Whether lock_number would find number n free for `owner` (busy as
    // there), taking nothing.
    Status test_number(std::uint32_t n, const void* owner, bool& busy);
    // Gives back every number `owner` has.
    void unlock_all(const void* owner);

    // Ends an operation: commits and ends the access, or with `deferred` only
    // when enough pages are dirty or operations have passed.
    Status end_operation(bool deferred);

    // Marks the object as failed by an internal check: its last user drops it
    // without a commit.
    void set_failed() { failed_ = true; }
    bool failed() const { return failed_; }

    // The critical section, entered once no other thread's transaction holds
    // the object (waiting as long as that lasts).
    std::unique_lock<std::recursive_mutex> enter();
    // The same, giving up (false) when `deadline` passes first.
    bool enter_until(std::chrono::steady_clock::time_point deadline,
                     std::unique_lock<std::recursive_mutex>& out);

    // Transactions: the calling thread takes the object (inside the critical
    // section) or gives it back, which releases the holds and locks given
    // back while it was taken.
    void join_transaction() { transaction_thread_.store(std::this_thread::get_id()); }
    void leave_transaction();
    bool in_transaction() const { return transaction_thread_.load() != std::thread::id(); }

  private:
    friend class PhysicalFileHandle;
    friend Status acquire_physical_file(platform::FileSystem&, const std::string&, std::uint32_t,
                                        bool, bool, class PhysicalFileHandle&);
    PhysicalFile(platform::FileSystem& fs, std::string path, std::string key);
    Status reopen(std::uint32_t mode);

    struct Taken {
        const void* owner = nullptr;
        int count = 0;
    };
    struct HeldBack {
        std::uint32_t number = 0;
        const void* owner = nullptr;
        bool all = false;  // every number of the owner
    };
    bool held_by_other_thread() const;
    void unlock_now(std::uint32_t n, const void* owner);
    void unlock_all_now(const void* owner);

    platform::FileSystem& fs_;
    std::string path_;
    std::string key_;
    std::uint32_t mode_ = 0;
    std::unique_ptr<Pager> pager_;
    std::recursive_mutex mutex_;
    int users_ = 0;
    bool per_thread_ = false;
    bool failed_ = false;
    std::uint64_t generation_ = 0;
    std::size_t operations_ = 0;
    std::map<std::uint32_t, Taken> taken_;
    std::atomic<std::thread::id> transaction_thread_{};
    std::vector<HeldBack> held_back_;
};

// Number n taken for an owner for as long as the guard lives, when the owner
// did not have it already (a row changed without a hold of its own). Outside
// a transaction of the object the number would be given back when the guard
// ends, before the operation's commit, so only a test is made: other
// programs and other owners see what a take and a give-back would show them
// (refused while they have it), and nothing is placed. In a transaction the
// number is taken and stays placed until the transaction ends.
class NumberGuard {
  public:
    NumberGuard(PhysicalFile& file, std::uint32_t n, const void* owner)
        : file_(file), n_(n), owner_(owner) {}
    ~NumberGuard() {
        if (taken_) file_.unlock_number(n_, owner_);
    }
    NumberGuard(const NumberGuard&) = delete;
    NumberGuard& operator=(const NumberGuard&) = delete;
    // Takes the number; busy (and Status ok) when another owner has it.
    Status take(bool& busy) {
        if (!file_.in_transaction()) return file_.test_number(n_, owner_, busy);
        FB_TRY(file_.lock_number(n_, owner_, busy));
        taken_ = !busy;
        return Status::success();
    }

  private:
    PhysicalFile& file_;
    std::uint32_t n_;
    const void* owner_;
    bool taken_ = false;
};

// One user's reference to a physical file object; releasing the last one
// destroys the object.
class PhysicalFileHandle {
  public:
    PhysicalFileHandle() = default;
    ~PhysicalFileHandle() { (void)release(); }
    PhysicalFileHandle(const PhysicalFileHandle&) = delete;
    PhysicalFileHandle& operator=(const PhysicalFileHandle&) = delete;
    PhysicalFileHandle(PhysicalFileHandle&& other) noexcept : file_(std::move(other.file_)) {}
    PhysicalFileHandle& operator=(PhysicalFileHandle&& other) noexcept;

    explicit operator bool() const { return file_ != nullptr; }
    PhysicalFile* operator->() const { return file_.get(); }
    PhysicalFile& operator*() const { return *file_; }
    PhysicalFile* get() const { return file_.get(); }

    // Drops the reference: the last one commits (unless failed), truncates
    // and closes the file. The outcome of that final close is returned.
    Status release();
    // One more reference to the same object.
    PhysicalFileHandle another() const;

  private:
    friend Status acquire_physical_file(platform::FileSystem&, const std::string&, std::uint32_t,
                                        bool, bool, PhysicalFileHandle&);
    std::shared_ptr<PhysicalFile> file_;
};

// Takes the object of file `path` (from the thread's list with per_thread,
// else the process's), opening the file when there is none (with create, a
// missing file is created empty). An object already open with another mode
// is reopened with the merged mode. Errors: 2, 3, 5 from the system, 36 for a
// file that is not a TPS file.
Status acquire_physical_file(platform::FileSystem& fs, const std::string& path, std::uint32_t mode,
                             bool create, bool per_thread, PhysicalFileHandle& out);

}  // namespace fb::tps
