// The rebuild of BAL in one transaction, and its rows read back (balance_rebuild.h).
#include "reports/balance_rebuild.h"

#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#include "dictionary/error_reporter.h"
#include "dictionary/file_use.h"
#include "dictionary/fixed_text.h"
#include "dictionary/thread_records.h"
#include "tps/table_transaction.h"

namespace fb::reports {
namespace {

using dict::FileId;
namespace fld = dict::fld;

constexpr std::chrono::milliseconds kStartWait{2000};
constexpr int kReadMessage = 1;
constexpr int kTransactionMessage = 24;
constexpr int kWriteMessage = 28;
// Operations read between two looks at the clock for the progress.
constexpr std::int64_t kClockEvery = 256;

// BAL's twelve amounts, in the order of BalanceRow::amounts.
constexpr fld::BAL kAmountFields[kBalanceAmounts] = {
    fld::BAL::OST_V,  fld::BAL::OST_VR, fld::BAL::OST_VE, fld::BAL::OB_D,
    fld::BAL::OB_DR,  fld::BAL::OST_DE, fld::BAL::OB_K,   fld::BAL::OB_KR,
    fld::BAL::OST_KE, fld::BAL::OST_I,  fld::BAL::OST_IR, fld::BAL::OST_IE};

dict::ErrorReporter& reporter() {
    return dict::ErrorReporter::instance();
}

// Shows a message naming the file and the engine's error.
void report(dict::FileManager& file, const tps::Status& s, int message) {
    reporter().name_file(file.full_name());
    reporter().set_error(s);
    (void)reporter().raise(message);
}

// Gives the thread's record buffers of the three files back as they were.
class KeepBuffers {
  public:
    KeepBuffers()
        : records_(dict::thread_records()),
          sby_(records_.SBY),
          jop_(records_.JOP),
          bal_(records_.BAL) {}
    ~KeepBuffers() {
        records_.SBY = sby_;
        records_.JOP = jop_;
        records_.BAL = bal_;
    }
    KeepBuffers(const KeepBuffers&) = delete;
    KeepBuffers& operator=(const KeepBuffers&) = delete;

  private:
    dict::ThreadRecords& records_;
    dict::SbyRecord sby_;
    dict::JopRecord jop_;
    dict::BalRecord bal_;
};

class Rebuild {
  public:
    Rebuild(const BalanceRange& range, const RebuildProgress& progress,
            std::chrono::milliseconds interval)
        : range_(range),
          progress_(progress),
          interval_(interval),
          bal_(FileId::BAL),
          jop_(FileId::JOP),
          sby_(FileId::SBY) {}

    std::optional<RebuildOutcome> run() {
        dict::FileManager& bal = bal_.file();
        dict::FileManager& jop = jop_.file();
        dict::FileManager& sby = sby_.file();
        if (!bal.ensure_open() || !jop.ensure_open() || !sby.ensure_open()) return std::nullopt;
        if (const tps::Status s =
                tx_.logout(kStartWait, {&bal.table(), &jop.table(), &sby.table()});
            !s.ok()) {
            report(bal, s, kTransactionMessage);
            return std::nullopt;
        }
        if (!empty_rows() || !read_operations() || !write_rows()) return std::nullopt;
        if (const tps::Status s = tx_.commit(); !s.ok()) {
            report(bal, s, kWriteMessage);  // the engine has rolled everything back
            return std::nullopt;
        }
        return RebuildOutcome{read_, rows_.size()};
    }

  private:
    // Deletes every row of BAL. Row by row, not by emptying the table: that
    // would drop the table's collation record, with its OEM attribute, so
    // that other programs and tools would read its text in the wrong code
    // page until the next full build.
    bool empty_rows() {
        tps::OpenTable& table = bal_.file().table();
        for (;;) {
            tps::Status s = table.set();
            if (s.ok()) s = table.next();
            if (s.code == tps::Error::RecordNotAvailable) return true;
            if (s.ok()) s = table.erase();
            if (!s.ok()) return fail(bal_.file(), s, kWriteMessage);
        }
    }

    // Every operation of JOP in record order, each posted one dated up to
    // the end date entered on both its sides.
    bool read_operations() {
        tps::OpenTable& table = jop_.file().table();
        if (const tps::Status s = table.set(); !s.ok()) return fail(jop_.file(), s, kReadMessage);
        auto last_shown = std::chrono::steady_clock::now();
        dict::JopRecord op;
        for (;;) {
            const tps::Status s = table.next();
            if (s.code == tps::Error::RecordNotAvailable) break;
            if (!s.ok()) return fail(jop_.file(), s, kReadMessage);
            ++read_;
            if (progress_ && (interval_.count() <= 0 || read_ % kClockEvery == 0)) {
                const auto now = std::chrono::steady_clock::now();
                if (now - last_shown >= interval_) {
                    progress_(read_);
                    last_shown = now;
                }
            }
            std::memcpy(op.data(), table.buffer().data(), op.size());
            if (op.R_LONG1() != 1 || op.DATE1() > range_.to) continue;
            for (const BalanceSide side : {BalanceSide::Debit, BalanceSide::Credit}) {
                BalanceRow* row = nullptr;
                if (!row_of(side == BalanceSide::Debit ? op.DEB() : op.KRE(), row)) return false;
                if (row) enter_operation(*row, side, range_, op.DATE1(), op.SUMMA_V(), op.SUMMA());
            }
        }
        if (progress_) progress_(read_);
        return true;
    }

    // The row of the account with this number (nullptr when the plan has no
    // such account of type "А" or "П"); false after a failed read.
    bool row_of(std::string_view number, BalanceRow*& row) {
        const auto known = accounts_.find(number);
        if (known != accounts_.end()) {
            row = known->second;
            return true;
        }
        row = nullptr;
        if (!dict::trim_right(number).empty()) {
            dict::FileManager& sby = sby_.file();
            dict::SbyRecord& account = dict::thread_records().SBY;
            account.clear();
            account.set_NOM(number);
            if (sby.fetch(dict::key_number(dict::keys::SBY::KEY2))) {
                const std::string pri(account.PRI());
                if (pri == active_ || pri == passive_) {
                    std::string key = pri + std::string(account.NOM());
                    auto [at, added] = rows_.try_emplace(std::move(key));
                    if (added) {
                        at->second.pri = pri;
                        at->second.nom = std::string(account.NOM());
                    }
                    row = &at->second;
                }
            } else if (sby.error() != static_cast<int>(tps::Error::RecordNotFound)) {
                return roll_back();  // the manager has told the person
            }
        }
        accounts_.emplace(std::string(number), row);
        return true;
    }

    // The rows, in the order of type and number.
    bool write_rows() {
        dict::FileManager& bal = bal_.file();
        dict::BalRecord& r = dict::thread_records().BAL;
        for (const auto& [key, row] : rows_) {
            r.clear();
            r.set_PRI(row.pri);
            r.set_NOM(row.nom);
            for (int k = 0; k < kBalanceAmounts; ++k)
                dict::write_number(dict::field(kAmountFields[k]), r.data(), row.amounts[k]);
            if (!bal.insert()) return roll_back();  // the manager has told the person
        }
        return true;
    }

    // Everything rolled back after the message; false.
    bool fail(dict::FileManager& file, const tps::Status& s, int message) {
        report(file, s, message);
        return roll_back();
    }
    bool roll_back() {
        if (tx_.active()) (void)tx_.rollback();
        return false;
    }

    const BalanceRange range_;
    const RebuildProgress& progress_;
    const std::chrono::milliseconds interval_;
    KeepBuffers keep_;
    dict::FileUse bal_, jop_, sby_;
    tps::TableTransaction tx_;
    const std::string active_ = active_type(), passive_ = passive_type();
    std::int64_t read_ = 0;
    // By type and number (BAL:key1); the map keeps each row in its place.
    std::map<std::string, BalanceRow> rows_;
    // Each account number met, with its row (nullptr: not an account of the sheet).
    struct NumberHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view number) const {
            return std::hash<std::string_view>()(number);
        }
    };
    std::unordered_map<std::string, BalanceRow*, NumberHash, std::equal_to<>> accounts_;
};

}  // namespace

std::optional<RebuildOutcome> rebuild_balance(const BalanceRange& range,
                                              const RebuildProgress& progress,
                                              std::chrono::milliseconds interval) {
    return Rebuild(range, progress, interval).run();
}

std::optional<std::vector<BalanceRow>> read_balance_rows() {
    dict::FileUse use(FileId::BAL);
    dict::FileManager& bal = use.file();
    const dict::BalRecord kept = dict::thread_records().BAL;
    const dict::BalRecord& r = dict::thread_records().BAL;
    std::vector<BalanceRow> rows;
    bool ok = bal.first(dict::key_number(dict::keys::BAL::KEY1));
    for (; ok; ok = bal.next()) {
        BalanceRow row;
        row.pri = std::string(r.PRI());
        row.nom = std::string(r.NOM());
        for (int k = 0; k < kBalanceAmounts; ++k)
            row.amounts[k] = dict::read_number(dict::field(kAmountFields[k]), r.data());
        rows.push_back(std::move(row));
    }
    const bool ended = bal.error() == static_cast<int>(tps::Error::RecordNotAvailable);
    dict::thread_records().BAL = kept;
    if (!ended) return std::nullopt;
    return rows;
}

}  // namespace fb::reports
