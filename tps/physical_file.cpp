// Physical file objects and their lists; see physical_file.h.
#include "tps/physical_file.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tps/open_mode.h"

namespace fb::tps {

namespace {

// Handles own a physical file through shared pointers; the list holds weak pointers only, so it
// finds open files without keeping them alive, and its mutex guards the vector.
struct FileList {
    std::mutex mutex;
    std::vector<std::weak_ptr<PhysicalFile>> files;
};

// One list for the whole process, shared by every thread.
FileList& process_list() {
    static FileList list;
    return list;
}

// Each thread has its own list, so a file opened per thread is found again only by the thread that
// opened it.
FileList& thread_list() {
    thread_local FileList list;
    return list;
}

// Identifies a file by its file system object's address and its path, with backslashes made
// slashes and letters upper-cased, so "/a\b.tps" and "/A/B.TPS" on the same file system give the
// same key.
std::string list_key(platform::FileSystem& fs, const std::string& path) {
    std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(&fs)) + ':';
    for (char c : path) {
        key += c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

}  // namespace

// Platform codes 2, 3, 4, 5 and 8 map to their own errors; any other failure becomes a file system
// error carrying the system errno as its extended code.
Status status_from_io(const platform::IoStatus& io) {
    if (io.ok()) return Status::success();
    switch (io.code) {
        case 2:
            return Status::error(Error::FileNotFound);
        case 3:
            return Status::error(Error::PathNotFound);
        case 4:
            return Status::error(Error::TooManyOpenFiles);
        case 5:
            return Status::error(Error::AccessDenied);
        case 8:
            return Status::error(Error::InsufficientMemory);
        default:
            return Status{Error::FileSystemError, io.sys_errno, std::string(kCorruptionText)};
    }
}

PhysicalFile::PhysicalFile(platform::FileSystem& fs, std::string path, std::string key)
    : fs_(fs), path_(std::move(path)), key_(std::move(key)) {}

// Repeated locks by the same owner only raise a count. A number held by another owner here, or
// refused with AccessDenied by the pager's locks after a brief wait, reports busy with success
// rather than an error.
Status PhysicalFile::lock_number(std::uint32_t n, const void* owner, bool& busy) {
    busy = false;
    auto it = taken_.find(n);
    if (it != taken_.end()) {
        if (it->second.owner != owner) {
            busy = true;
            return Status::success();
        }
        ++it->second.count;
        return Status::success();
    }
    Status s = pager_->locks().lock(LockKind::None, n, LockWait::Brief);
    if (s.code == Error::AccessDenied) {
        busy = true;
        return Status::success();
    }
    FB_TRY(s);
    taken_[n] = Taken{owner, 1};
    return Status::success();
}

// Like lock_number but keeps nothing: a number this owner already holds is not busy, one held by
// another owner is.
Status PhysicalFile::test_number(std::uint32_t n, const void* owner, bool& busy) {
    busy = false;
    auto it = taken_.find(n);
    if (it != taken_.end()) {
        busy = it->second.owner != owner;
        return Status::success();
    }
    Status s = pager_->locks().test_hold(n, LockWait::Brief);
    if (s.code == Error::AccessDenied) {
        busy = true;
        return Status::success();
    }
    return s;
}

// A default thread id means no transaction is open.
bool PhysicalFile::held_by_other_thread() const {
    const std::thread::id t = transaction_thread_.load();
    return t != std::thread::id() && t != std::this_thread::get_id();
}

// Waits in 1 ms steps while another thread has a transaction open, so that thread's calls are not
// interleaved with others; the recursive mutex lets the transaction's own thread enter again.
std::unique_lock<std::recursive_mutex> PhysicalFile::enter() {
    for (;;) {
        std::unique_lock lock(mutex_);
        if (!held_by_other_thread()) return lock;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Same wait as enter, but returns false once the deadline has passed, leaving out unset.
bool PhysicalFile::enter_until(std::chrono::steady_clock::time_point deadline,
                               std::unique_lock<std::recursive_mutex>& out) {
    for (;;) {
        std::unique_lock lock(mutex_);
        if (!held_by_other_thread()) {
            out = std::move(lock);
            return true;
        }
        lock.unlock();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Clears the transaction's thread, then performs the releases that were asked for during it, in
// the order they were asked.
void PhysicalFile::leave_transaction() {
    transaction_thread_.store(std::thread::id());
    std::vector<HeldBack> back;
    back.swap(held_back_);
    for (const HeldBack& h : back) {
        if (h.all) {
            unlock_all_now(h.owner);
        } else {
            unlock_now(h.number, h.owner);
        }
    }
}

// Inside a transaction the release waits until leave_transaction.
void PhysicalFile::unlock_number(std::uint32_t n, const void* owner) {
    if (in_transaction()) {
        held_back_.push_back(HeldBack{n, owner, false});
        return;
    }
    unlock_now(n, owner);
}

void PhysicalFile::unlock_all(const void* owner) {
    if (in_transaction()) {
        held_back_.push_back(HeldBack{0, owner, true});
        return;
    }
    unlock_all_now(owner);
}

// Only the owner can release a number; with a count of 2, the first call only lowers it to 1, and
// the lock is given back at 0.
void PhysicalFile::unlock_now(std::uint32_t n, const void* owner) {
    auto it = taken_.find(n);
    if (it == taken_.end() || it->second.owner != owner) return;
    if (--it->second.count > 0) return;
    (void)pager_->locks().unlock(LockKind::None, n);
    taken_.erase(it);
}

// Gives back every number of this owner at once, whatever its count.
void PhysicalFile::unlock_all_now(const void* owner) {
    for (auto it = taken_.begin(); it != taken_.end();) {
        if (it->second.owner == owner) {
            (void)pager_->locks().unlock(LockKind::None, it->first);
            it = taken_.erase(it);
        } else {
            ++it;
        }
    }
}

// A deferred operation keeps the access open until dirty pages reach kDeferredDirtyPages or the
// operation count reaches kDeferredOperations; then the count restarts and the access ends.
Status PhysicalFile::end_operation(bool deferred) {
    ++operations_;
    if (deferred && pager_->dirty_pages() < kDeferredDirtyPages &&
        operations_ < kDeferredOperations)
        return Status::success();
    operations_ = 0;
    return pager_->end_access();
}

// If the new mode cannot be opened, the old mode is reopened and the first failure is returned
// with mode_ unchanged; if that fails too, failed_ makes release drop the pager without
// committing. The numbers still taken are locked again on the new pager because close gave them
// back.
Status PhysicalFile::reopen(std::uint32_t mode) {
    FB_TRY(pager_->end_access());
    FB_TRY(pager_->close());  // gives back every lock, holds included
    pager_.reset();
    std::unique_ptr<Pager> fresh;
    Status s = Pager::open(fs_, path_, system_access(mode), system_share(mode), false, fresh);
    if (!s.ok()) {
        // Back to the mode the other tables had.
        Status back =
            Pager::open(fs_, path_, system_access(mode_), system_share(mode_), false, fresh);
        if (!back.ok()) {
            failed_ = true;
            return back;
        }
    } else {
        mode_ = mode;
    }
    pager_ = std::move(fresh);
    ++generation_;
    for (const auto& [n, taken] : taken_)
        (void)pager_->locks().lock(LockKind::None, n, LockWait::Brief);
    return s;
}

// The current file is released first; its status is discarded.
PhysicalFileHandle& PhysicalFileHandle::operator=(PhysicalFileHandle&& other) noexcept {
    if (this != &other) {
        (void)release();
        file_ = std::move(other.file_);
    }
    return *this;
}

// Counts one more user under the file's mutex, so release knows when the last handle goes.
PhysicalFileHandle PhysicalFileHandle::another() const {
    PhysicalFileHandle out;
    if (file_) {
        std::lock_guard lock(file_->mutex_);
        ++file_->users_;
        out.file_ = file_;
    }
    return out;
}

// Only the last user removes the file, along with expired entries, from its list and ends the
// access and closes the pager; the list is locked before the file, the same order as
// acquire_physical_file.
Status PhysicalFileHandle::release() {
    if (!file_) return Status::success();
    std::shared_ptr<PhysicalFile> file = std::move(file_);
    FileList& list = file->per_thread_ ? thread_list() : process_list();
    std::lock_guard list_lock(list.mutex);
    std::lock_guard lock(file->mutex_);
    if (--file->users_ > 0) return Status::success();
    list.files.erase(std::remove_if(list.files.begin(), list.files.end(),
                                    [&](const std::weak_ptr<PhysicalFile>& w) {
                                        auto p = w.lock();
                                        return !p || p == file;
                                    }),
                     list.files.end());
    Status s;
    if (file->pager_) {
        if (file->failed_) {
            file->pager_.reset();  // no commit, no truncation
        } else {
            s = file->pager_->end_access();
            Status c = file->pager_->close();
            if (s.ok()) s = c;
            file->pager_.reset();
        }
    }
    return s;
}

// Reuses an open file with the same key from the chosen list, reopening it when the merged mode
// differs; otherwise opens a new pager and lists it.
Status acquire_physical_file(platform::FileSystem& fs, const std::string& path, std::uint32_t mode,
                             bool create, bool per_thread, PhysicalFileHandle& out) {
    (void)out.release();
    mode = normalize_mode(mode);
    FileList& list = per_thread ? thread_list() : process_list();
    const std::string key = list_key(fs, path);
    std::lock_guard list_lock(list.mutex);
    for (const auto& w : list.files) {
        auto file = w.lock();
        // Entries whose pager was dropped after a failed reopen are skipped.
        if (!file || file->key_ != key || !file->pager_) continue;
        std::lock_guard lock(file->mutex_);
        const std::uint32_t merged = merge_modes(file->mode_, mode);
        if (merged != file->mode_) {
            // A reopen would lose a transaction's changes held in the pager.
            if (file->in_transaction()) return Status::error(Error::AccessDenied);
            FB_TRY(file->reopen(merged));
        }
        ++file->users_;
        out.file_ = file;
        return Status::success();
    }
    std::shared_ptr<PhysicalFile> file(new PhysicalFile(fs, path, key));
    // On failure the new file is never listed and out stays empty.
    FB_TRY(Pager::open(fs, path, system_access(mode), system_share(mode), create, file->pager_));
    file->mode_ = mode;
    file->per_thread_ = per_thread;
    file->users_ = 1;
    list.files.push_back(file);
    out.file_ = file;
    return Status::success();
}

}  // namespace fb::tps
