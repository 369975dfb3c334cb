#include "dictionary/relation_manager.h"

#include <chrono>

#include "dictionary/error_reporter.h"
#include "tps/table_transaction.h"

namespace fb::dict {
namespace {

using tps::Error;
using tps::Status;

constexpr std::chrono::milliseconds kStartWait{2000};

ErrorReporter& reporter() {
    return ErrorReporter::instance();
}

// The transaction around one change or delete: it covers the file and must
// start within 2 seconds. When the thread already runs a transaction (rules
// that change several files together), the operation is part of that one,
// which its owner commits or rolls back.
class FileTransaction {
  public:
    explicit FileTransaction(tps::OpenTable& table) : table_(table) {}

    Status begin() {
        if (tps::transaction_active()) {
            joined_ = true;
            return Status::success();
        }
        return tx_.logout(kStartWait, {&table_});
    }
    Status commit() { return joined_ ? Status::success() : tx_.commit(); }
    bool joined() const { return joined_; }
    void rollback() {
        if (!joined_ && tx_.active()) (void)tx_.rollback();
    }

  private:
    tps::OpenTable& table_;
    tps::TableTransaction tx_;
    bool joined_ = false;
};

}  // namespace

bool RelationManager::change(bool show_theirs) {
    FileManager& f = file_;
    if (!f.may_operate() || f.refuse_when_limited()) return false;
    tps::OpenTable& table = f.table_;
    const std::uint32_t record = table.current_record();
    FileTransaction tx(table);
    if (const Status t = tx.begin(); !t.ok()) {
        f.name_for_messages(t);
        (void)reporter().raise(24);
        return false;
    }
    f.load_buffer();
    Status s = f.put_row();
    if (s.ok()) s = tx.commit();
    if (s.ok()) {
        f.error_ = 0;
        // Stored for good only when this was its own transaction; inside the
        // thread's transaction its owner says so after committing.
        if (record != 0 && record == f.primed_ && !tx.joined()) f.primed_kept_ = true;
        return true;
    }
    tx.rollback();
    if (s.code == Error::RecordChanged) {
        f.name_for_messages(s);
        (void)reporter().raise(show_theirs ? 8 : 7);
        table.watch();
        if (table.get_record(record).ok()) f.store_buffer();
        f.error_ = static_cast<int>(s.code);
        return false;
    }
    return f.after_write_failure(s, 28);
}

bool RelationManager::remove(bool confirm) {
    FileManager& f = file_;
    if (!f.may_operate()) return false;
    if (confirm && reporter().raise(11) != MessageLevel::None) return false;
    for (;;) {
        FileTransaction tx(f.table_);
        if (const Status t = tx.begin(); !t.ok()) {
            f.name_for_messages(t);
            (void)reporter().raise(24);
            return false;
        }
        Status s = f.erase_row();
        if (s.ok()) s = tx.commit();
        if (s.ok()) {
            f.error_ = 0;
            return true;
        }
        f.name_for_messages(s);
        (void)reporter().raise(13);
        tx.rollback();
        if (reporter().raise(36) != MessageLevel::None) return false;
    }
}

}  // namespace fb::dict
