// Transactions over open tables: changes to the tables of one or several
// physical files that are stored together or not at all.
//
// Usage. A thread logs out the tables it is about to change, with a limit on
// how long to wait for files that another program or thread is writing, runs
// its operations on them as usual, then commits or rolls back:
//
//     TableTransaction tx;
//     Status s = tx.logout(std::chrono::seconds(2), {&accounts, &operations});
//     if (!s.ok()) ...  // 48: a file stayed busy past the limit (nothing
//                       // started); 56: this thread has a transaction already
//     accounts.hold(); ... accounts.get(key); ... accounts.put(); operations.add();
//     s = tx.commit();  // every change stored, or (on error) none of them
//     // or: tx.rollback();
//
// A TableTransaction that is destroyed while its transaction is still active
// rolls it back. Logout joins the physical file of every listed table: every
// operation on any table of such a file (listed or not) runs inside the
// transaction, its commit held back; the holds and table locks given back
// meanwhile stay placed until commit or rollback, so no other program can
// hold and change a row this transaction has read under a hold before its
// changes are stored. A file joined stays taken by this program's writer
// access (other programs read its last committed state, and their writers
// wait) until the transaction ends.
//
// Transactions belong to the thread that logs out: each thread has at most
// one, and a commit or rollback on one thread never touches the files of
// another thread's transaction. Another thread's operations on a physical
// file object that is in a transaction wait until it ends.
//
// The free functions are the same operations on the calling thread's
// transaction. Errors: 56 logout while one is active; 91 commit or rollback
// with none active; 37 a table that is not open; 48 a table opened read-only
// or a file that stayed busy past the wait limit; 90 commit after an
// operation of the transaction failed an internal check (everything is rolled
// back). Every outcome becomes the thread's current error. The control file
// is the one the "TCF" option names, or each file's default "tps.tcf".
#pragma once

#include <chrono>
#include <initializer_list>
#include <span>

#include "tps/error.h"

namespace fb::tps {

class OpenTable;

Status logout_tables(std::chrono::milliseconds wait, std::span<OpenTable* const> tables);
Status commit_transaction();
Status rollback_transaction();
// Whether the calling thread has an active transaction.
bool transaction_active();

class TableTransaction {
  public:
    TableTransaction() = default;
    ~TableTransaction();
    TableTransaction(const TableTransaction&) = delete;
    TableTransaction& operator=(const TableTransaction&) = delete;

    Status logout(std::chrono::milliseconds wait, std::initializer_list<OpenTable*> tables);
    Status logout(std::chrono::milliseconds wait, std::span<OpenTable* const> tables);
    Status commit();
    Status rollback();
    // Whether this object started the thread's active transaction.
    bool active() const { return started_ && transaction_active(); }

  private:
    bool started_ = false;
};

}  // namespace fb::tps
