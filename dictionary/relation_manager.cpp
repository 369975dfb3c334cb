#include "dictionary/relation_manager.h"

#include "dictionary/error_reporter.h"

namespace fb::dict {
namespace {

using tps::Error;
using tps::Status;

ErrorReporter& reporter() {
    return ErrorReporter::instance();
}

}  // namespace

bool RelationManager::change(bool show_theirs) {
    FileManager& f = file_;
    if (!f.may_operate() || f.refuse_when_limited()) return false;
    tps::OpenTable& table = f.table_;
    const std::uint32_t record = table.current_record();
    f.load_buffer();
    const Status s = f.put_row();
    if (s.ok()) {
        f.error_ = 0;
        if (record != 0 && record == f.primed_) f.primed_kept_ = true;
        return true;
    }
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
        const Status s = f.erase_row();
        if (s.ok()) {
            f.error_ = 0;
            return true;
        }
        f.name_for_messages(s);
        (void)reporter().raise(13);
        if (reporter().raise(36) != MessageLevel::None) return false;
    }
}

}  // namespace fb::dict
