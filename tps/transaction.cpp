// The multi-file commit protocol is stated in transaction.h.
#include "tps/transaction.h"

#include <memory>

#include "platform/clock.h"
#include "tps/control_file.h"
#include "tps/pager.h"
#include "tps/record_kinds.h"

namespace fb::tps {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t days_from_civil(int y, int m, int d) {
    // Counts days with March as the first month of the year, so a leap day comes last. For
    // 1970-01-02, y becomes 1969, giving era 4, yoe 369, doy 307 and doe 135081; then 584388 +
    // 135081 - 719468 = 1.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Any record already under transaction_key() is erased before the new one goes in, so one
// reference record remains. The record is the key followed by transaction_data(ref), inserted with
// the key's length as its key part.
Status replace_reference(Pager& file, const TransactionRef& ref) {
    Cursor at;
    bool found = false;
    FB_TRY(file.find_exact(transaction_key(), at, found));
    if (found) FB_TRY(file.erase(transaction_key()));
    const std::string record = transaction_key() + transaction_data(ref);
    return file.insert(record, transaction_key().size());
}

}  // namespace

// Example: 1970-01-02 00:00:01 local time gives 1 * 86400 + 1 = 86401. The 64-bit count is cast to
// 32 bits.
std::uint32_t transaction_number_now() {
    const platform::LocalDateTime t = platform::local_now();
    const std::int64_t seconds =
        days_from_civil(t.year, t.month, t.day) * 86400 + t.seconds_since_midnight();
    return static_cast<std::uint32_t>(seconds);
}

// Only a transaction that still lists files is rolled back. Commit and rollback both empty the
// list through end(), so a finished transaction does nothing here.
Transaction::~Transaction() {
    if (active()) rollback();
}

// Joining the same pager twice is a no-op. With no process-wide control file, the file's default
// control file is added unless same_control_file matches one already listed. A 101st distinct name
// fails with check 2183 before the file is touched, so that file does not join. A file whose
// begin_access fails is not listed either.
Status Transaction::logout(Pager& file) {
    for (Pager* p : files_) {
        if (p == &file) return Status::success();
    }
    if (control_file_.empty()) {
        const std::string control = default_control_file(file.path());
        bool listed = false;
        for (const std::string& c : control_files_) {
            if (same_control_file(c, control)) listed = true;
        }
        if (!listed) {
            if (control_files_.size() >= kMaxControlFiles) return Status::check(2183);
            control_files_.push_back(control);
        }
    }
    FB_TRY(file.begin_access());
    file.set_in_transaction(true);
    files_.push_back(&file);
    return Status::success();
}

// Only files with changes take part. With none, nothing is written. One file leaves transaction
// mode first, so its own commit is not held back. Several use the control-file protocol. end()
// runs in every case, so even a failed commit drops uncommitted changes and releases every listed
// file.
Status Transaction::commit() {
    std::vector<Pager*> changed;
    for (Pager* p : files_) {
        if (p->has_changes()) changed.push_back(p);
    }
    Status s = Status::success();
    if (changed.size() == 1) {
        changed[0]->set_in_transaction(false);
        s = changed[0]->commit();
    } else if (changed.size() > 1) {
        s = commit_several(changed);
    }
    end();
    return s;
}

Status Transaction::commit_several(const std::vector<Pager*>& changed) {
    // 1. A number no control file holds, recorded in every one.
    std::vector<std::string> names = control_files_;
    if (!control_file_.empty()) names = {control_file_};
    std::vector<std::unique_ptr<ControlFile>> controls;
    for (const std::string& name : names) {
        std::unique_ptr<ControlFile> c;
        FB_TRY(ControlFile::open(fs_, name, c));
        controls.push_back(std::move(c));
    }
    std::uint32_t number = transaction_number_now();
    // i goes back to 0 whenever N is already taken. For example, when the second control file
    // holds N, the copy added to the first is removed and N + 1 is tried from the first file
    // again. A failing add removes N from the files before i and returns.
    for (std::size_t i = 0; i < controls.size();) {
        bool present = false;
        Status s = controls[i]->add(number, present);
        if (!s.ok()) {
            for (std::size_t j = 0; j < i; ++j)
                (void)controls[j]->remove(number);
            return s;
        }
        if (present) {
            for (std::size_t j = 0; j < i; ++j)
                (void)controls[j]->remove(number);
            ++number;
            i = 0;
            continue;
        }
        ++i;
    }
    // Set before any file is prepared, so a commit that fails later still reports the number it
    // used.
    last_number_ = number;

    // 2. Prepare every changed file.
    const std::string reference =
        control_file_.empty() ? std::string(kDefaultControlFileSentinel) : control_file_;
    Status failed = Status::success();
    std::vector<Pager*> prepared;
    for (Pager* p : changed) {
        // Each file's reference names N and either the process-wide control file or the sentinel
        // for the default one. The sentinel resolves to the file's own folder.
        Status s = replace_reference(*p, TransactionRef{number, reference});
        if (s.ok()) s = p->prepare();
        if (!s.ok()) {
            failed = s;
            break;
        }
        prepared.push_back(p);
    }
    // The file whose step failed never reached prepared, so only the files before it are reset.
    if (!failed.ok()) {
        for (Pager* p : prepared)
            (void)p->reset_prepared();
    }

    // 3. Clearing the number is the commit point of the transaction.
    for (auto& c : controls) {
        // N is removed even after a prepare failure, so no control file keeps the number of an
        // abandoned commit. Only the first error is kept and returned.
        Status s = c->remove(number);
        if (!s.ok() && failed.ok()) failed = s;
    }
    // The numbers are gone (or the transaction failed already): what closing
    // the control files does (truncating them) decides nothing.
    for (auto& c : controls)
        (void)c->close();
    if (!failed.ok()) {
        // Not every control file let go of the number: undo every file alike
        // rather than leave some to roll forward and some back.
        for (Pager* p : prepared)
            (void)p->reset_prepared();
        return failed;
    }

    // 4. Finish.
    for (Pager* p : changed)
        (void)p->finish();
    return Status::success();
}

// Only the per-transaction lists are cleared. A control file set with set_control_file stays for
// later transactions.
void Transaction::end() {
    for (Pager* p : files_) {
        p->set_in_transaction(false);
        if (p->has_changes() || p->prepared()) p->drop_changes();
        (void)p->end_access();
    }
    files_.clear();
    control_files_.clear();
}

void Transaction::rollback() {
    for (Pager* p : files_)
        p->drop_changes();
    end();
}

}  // namespace fb::tps
