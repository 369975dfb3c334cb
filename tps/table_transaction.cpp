// The calling thread's transaction over open tables; see table_transaction.h.
#include "tps/table_transaction.h"

#include <memory>
#include <mutex>
#include <vector>

#include "tps/current_error.h"
#include "tps/driver_options.h"
#include "tps/open_mode.h"
#include "tps/open_table.h"
#include "tps/physical_file.h"
#include "tps/transaction.h"

namespace fb::tps {

namespace {

// One physical file the thread's transaction has joined. file identifies it for duplicate checks
// and locking.
struct Joined {
    PhysicalFile* file = nullptr;
    PhysicalFileHandle keep;  // keeps the object alive while a table of it closes
};

// active is set before any file joins. files lists the joined files in join order, and transaction
// lives from logout until end.
struct ThreadTransaction {
    bool active = false;
    std::unique_ptr<Transaction> transaction;
    std::vector<Joined> files;
};

ThreadTransaction& this_thread_transaction() {
    // Being thread_local, each thread has at most one transaction, and commit or rollback on one
    // thread never reaches another thread's files.
    thread_local ThreadTransaction state;
    return state;
}

// Every outcome of the public functions passes through here, so it becomes the thread's current
// error.
Status done(Status s) {
    set_current_error(s);
    return s;
}

// Joins one physical file: enters it (waiting for another thread's
// transaction on it), takes the writer gate within the time left and begins
// the transaction's access.
Status join(ThreadTransaction& state, OpenTable& table,
            std::chrono::steady_clock::time_point deadline) {
    PhysicalFile* file = table.physical_file();
    // Two tables of the same physical file join it once; the second one returns success without
    // entering again.
    for (const Joined& j : state.files) {
        if (j.file == file) return Status::success();
    }
    // A read-only open is refused before anything is entered or taken.
    if (mode_access(file->mode()) == open_mode::kReadOnly)
        return Status::error(Error::UnableToLogTransaction);
    std::unique_lock<std::recursive_mutex> lock;
    // Waits up to the deadline for another thread's transaction on this file object. The lock is
    // local, so it is held only while join runs.
    if (!file->enter_until(deadline, lock)) return Status::error(Error::UnableToLogTransaction);
    Pager& pager = file->pager();
    // Deferred writes of earlier operations are stored first: they are no
    // part of the transaction.
    if (pager.active()) FB_TRY(pager.end_access());
    // Measured after the deferred writes are stored, so that time counts against the wait. A
    // passed deadline gives zero rather than a negative duration.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    Status s = pager.locks().take_writer_gate_within(std::max(left, std::chrono::milliseconds(0)));
    // A gate still taken past the limit is reported like a busy file; other errors pass through
    // unchanged.
    if (s.code == Error::AccessDenied) return Status::error(Error::UnableToLogTransaction);
    FB_TRY(s);
    s = state.transaction->logout(pager);
    // The file is not yet in state.files, so end would never give this gate back; it is released
    // here.
    if (!s.ok()) {
        pager.locks().release_writer_gate();
        return s;
    }
    file->join_transaction();
    Joined j;
    j.file = file;
    // Another handle keeps the file object alive even if its table closes before the transaction
    // ends.
    j.keep = table.file_handle().another();
    state.files.push_back(std::move(j));
    return Status::success();
}

// Ends the thread's transaction: every file leaves it and gets back what was
// given back meanwhile; the references taken at logout are dropped last.
void end(ThreadTransaction& state) {
    // The handles are released only after every file has left the transaction and the transaction
    // has been destroyed, so no object goes away under them.
    std::vector<PhysicalFileHandle> keep;
    for (Joined& j : state.files) {
        {
            std::lock_guard lock(j.file->mutex());
            j.file->leave_transaction();
        }
        keep.push_back(std::move(j.keep));
    }
    state.files.clear();
    state.transaction.reset();
    state.active = false;
    for (PhysicalFileHandle& h : keep)
        (void)h.release();
}

// Locks every joined file's mutex in join order and holds them until the returned vector is
// destroyed.
std::vector<std::unique_lock<std::recursive_mutex>> enter_all(ThreadTransaction& state) {
    std::vector<std::unique_lock<std::recursive_mutex>> locks;
    for (const Joined& j : state.files)
        locks.emplace_back(j.file->mutex());
    return locks;
}

Status rollback_all(ThreadTransaction& state) {
    {
        auto locks = enter_all(state);
        // Rolls back with every file locked. The locks go out of scope before end takes each mutex
        // again.
        if (state.transaction) state.transaction->rollback();
    }
    end(state);
    return Status::success();
}

}  // namespace

Status logout_tables(std::chrono::milliseconds wait, std::span<OpenTable* const> tables) {
    ThreadTransaction& state = this_thread_transaction();
    if (state.active) return done(Status::error(Error::LogoutAlreadyActive));
    for (OpenTable* t : tables) {
        // All tables are checked before anything is created, so a closed or failed table starts
        // nothing.
        if (t == nullptr || !t->is_open()) return done(Status::error(Error::FileNotOpen));
        if (t->state() == OpenTable::State::Failed)
            return done(Status{Error::FileSystemError, 0, std::string(kCorruptionText)});
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The transaction uses the first table's file system. An empty list uses the OS file system
    // and leaves a transaction active with no files.
    platform::FileSystem& fs = tables.empty() ? platform::os_file_system()
                                              : tables.front()->physical_file()->file_system();
    state.transaction = std::make_unique<Transaction>(fs);
    state.transaction->set_control_file(transaction_control_file());
    // active is set before joining, so a failed join can go through rollback_all, which clears it.
    state.active = true;
    for (OpenTable* t : tables) {
        Status s = join(state, *t, deadline);
        if (!s.ok()) {
            (void)rollback_all(state);
            return done(s);
        }
    }
    return done(Status::success());
}

Status commit_transaction() {
    ThreadTransaction& state = this_thread_transaction();
    if (!state.active) return done(Status::error(Error::LogoutNotActive));
    bool failed = false;
    // Once one file has failed, the remaining failed() calls are skipped.
    for (const Joined& j : state.files)
        failed = failed || j.file->failed();
    if (failed) {
        // An operation stopped half-way on a failed internal check: storing
        // what it left would store a damaged state.
        (void)rollback_all(state);
        return done(Status{Error::FileSystemError, 0, std::string(kCorruptionText)});
    }
    Status s;
    {
        auto locks = enter_all(state);
        s = state.transaction->commit();
    }
    // end runs even when commit fails, so the thread's transaction is over either way.
    end(state);
    return done(s);
}

Status rollback_transaction() {
    ThreadTransaction& state = this_thread_transaction();
    if (!state.active) return done(Status::error(Error::LogoutNotActive));
    return done(rollback_all(state));
}

bool transaction_active() {
    return this_thread_transaction().active;
}

TableTransaction::~TableTransaction() {
    // Rolls back only a transaction this object started that is still active.
    if (active()) (void)rollback();
}

Status TableTransaction::logout(std::chrono::milliseconds wait,
                                std::initializer_list<OpenTable*> tables) {
    return logout(wait, std::span<OpenTable* const>(tables.begin(), tables.size()));
}

Status TableTransaction::logout(std::chrono::milliseconds wait,
                                std::span<OpenTable* const> tables) {
    Status s = logout_tables(wait, tables);
    // Set only on success, so an object whose logout was refused never acts on another object's
    // transaction.
    if (s.ok()) started_ = true;
    return s;
}

Status TableTransaction::commit() {
    if (!active()) return done(Status::error(Error::LogoutNotActive));
    // Cleared before the call, so this object is inactive even if the commit fails.
    started_ = false;
    return commit_transaction();
}

Status TableTransaction::rollback() {
    if (!active()) return done(Status::error(Error::LogoutNotActive));
    started_ = false;
    return rollback_transaction();
}

}  // namespace fb::tps
