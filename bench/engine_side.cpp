/*
 * Implements the Side benchmark interface on the JOP table through one OpenTable held by
 * EngineSide. Rows pass through the member JopRecord: they are built by make_row and fill_record
 * and copied into the table's buffer before each add, and rows read back are copied out again to
 * sum SUMMA_V. bulk_load, update and erase each run in one transaction on the table's pager,
 * rolled back when any row fails, while durable_adds adds each row outside a transaction. create
 * or open must come first, since the other operations use table_ directly.
 */
#include "bench/engine_side.h"

#include <cstring>
#include <filesystem>

#include "bench/jop_rows.h"
#include "dictionary/file_layouts.h"
#include "dictionary/locale_settings.h"
#include "dictionary/records.h"
#include "dictionary/tps_layout.h"
#include "platform/file.h"
#include "tps/collation.h"
#include "tps/error.h"
#include "tps/open_table.h"
#include "tps/transaction.h"

namespace fb::bench {

namespace {

// These are key numbers within the declared JOP layout: 0 is used for lookups by KOD, and 1 and 2
// for the walks.
constexpr std::uint8_t kKodKey = 0, kDateKey = 1, kSummaKey = 2;

class EngineSide final : public Side {
  public:
    // The locale's case table and collation are applied to the engine here, before any table is
    // created or opened.
    explicit EngineSide(const std::string& folder) : path_(folder + "/jop.tps") {
        const dict::LocaleSettings& s = dict::locale_settings();
        tps::apply_current_case_table(s.case_table);
        tps::apply_current_sequence(s.collation);
    }
    const char* name() const override { return "engine"; }

    bool create() override {
        // Any earlier table is closed and its file removed, so every create starts from a new,
        // empty file.
        close();
        std::filesystem::remove(path_);
        table_ = std::make_unique<tps::OpenTable>();
        table_->declare(dict::to_tps_layout(dict::FileId::JOP));
        if (!check(table_->create(path_), "create")) return false;
        // The new file is opened with the same mode that open() uses.
        return check(table_->open(path_, 0x42), "open");
    }

    bool open() override {
        close();
        table_ = std::make_unique<tps::OpenTable>();
        table_->declare(dict::to_tps_layout(dict::FileId::JOP));
        return check(table_->open(path_, 0x42), "open");
    }

    bool durable_adds(std::uint32_t first, std::uint32_t count) override {
        // Adds rows first..first+count-1, each without a transaction.
        for (std::uint32_t i = first; i < first + count; ++i) {
            if (!add(i)) return false;
        }
        return true;
    }

    bool bulk_load(std::uint32_t first, std::uint32_t count) override {
        return in_transaction([&] {
            for (std::uint32_t i = first; i < first + count; ++i) {
                if (!add(i)) return false;
            }
            return true;
        });
    }

    bool walk(int which, std::uint64_t& rows, double& check_sum) override {
        // A `which` of 0 walks in date order, and any other value walks in sum order.
        if (!check(table_->set_key(which == 0 ? kDateKey : kSummaKey), "set")) return false;
        rows = 0;
        check_sum = 0;
        for (;;) {
            const tps::Status s = table_->next();
            // RecordNotAvailable marks the end of the key order and ends the walk normally. Any
            // other error fails the walk.
            if (s.code == tps::Error::RecordNotAvailable) break;
            if (!check(s, "next")) return false;
            std::memcpy(rec_.data(), table_->buffer().data(), rec_.size());
            ++rows;
            check_sum += rec_.SUMMA_V();
        }
        return true;
    }

    bool gets(const std::vector<std::uint32_t>& kods, double& check_sum) override {
        check_sum = 0;
        for (const std::uint32_t kod : kods) {
            if (!get(kod)) return false;
            check_sum += rec_.SUMMA_V();
        }
        return true;
    }

    bool update(const std::vector<std::uint32_t>& kods) override {
        return in_transaction([&] {
            for (const std::uint32_t kod : kods) {
                if (!get(kod)) return false;
                // Each row fetched by get gets 1.0 added to its SUMMA_V and is written back with
                // put.
                rec_.set_SUMMA_V(rec_.SUMMA_V() + 1.0);
                std::memcpy(table_->buffer().data(), rec_.data(), rec_.size());
                if (!check(table_->put(), "put")) return false;
            }
            return true;
        });
    }

    bool erase(const std::vector<std::uint32_t>& kods) override {
        return in_transaction([&] {
            for (const std::uint32_t kod : kods) {
                if (!get(kod)) return false;
                // erase deletes the record that get just located.
                if (!check(table_->erase(), "delete")) return false;
            }
            return true;
        });
    }

    bool pack() override { return check(table_->pack(), "pack"); }

    bool close() override {
        // With nothing open, close reports success, so it can be called repeatedly and from create
        // and open.
        if (!table_ || !table_->is_open()) return true;
        const bool ok = check(table_->close(), "close");
        table_.reset();
        return ok;
    }

    std::uint64_t file_bytes() const override {
        std::error_code ec;
        const auto n = std::filesystem::file_size(path_, ec);
        // A missing or unreadable file reports 0 bytes instead of failing.
        return ec ? 0 : n;
    }

    std::uint64_t count() override {
        std::uint32_t n = 0;
        // On an error this returns 0, which looks like an empty table apart from fail's report.
        if (!check(table_->records(n), "records")) return 0;
        return n;
    }

  private:
    bool check(const tps::Status& s, const char* what) {
        if (s.ok()) return true;
        // For example, code 5 with an extended code of 0 gives "add: error 5". The result is
        // whatever fail returns.
        return fail(std::string(what) + ": error " + std::to_string(static_cast<int>(s.code)) +
                    (s.extended_code != 0 ? " check " + std::to_string(s.extended_code) : ""));
    }

    bool add(std::uint32_t i) {
        fill_record(rec_, make_row(i));
        std::memcpy(table_->buffer().data(), rec_.data(), rec_.size());
        return check(table_->add(), "add");
    }

    bool get(std::uint32_t kod) {
        // The record is cleared so that only KOD is set. The keyed get fills the table buffer with
        // the matching row, which is then copied back into rec_.
        rec_.clear();
        rec_.set_KOD(kod);
        std::memcpy(table_->buffer().data(), rec_.data(), rec_.size());
        if (!check(table_->get(kKodKey), "get")) return false;
        std::memcpy(rec_.data(), table_->buffer().data(), rec_.size());
        return true;
    }

    template <class Body>
    bool in_transaction(Body body) {
        tps::Transaction tx(platform::os_file_system());
        // The table's pager is logged into the transaction before body runs. If any step fails,
        // tx.rollback() is called, and otherwise the commit's status decides the result.
        if (!check(tx.logout(table_->physical_file()->pager()), "logout")) return false;
        if (!body()) {
            tx.rollback();
            return false;
        }
        return check(tx.commit(), "commit");
    }

    std::string path_;
    std::unique_ptr<tps::OpenTable> table_;
    dict::JopRecord rec_;
};

}  // namespace

std::unique_ptr<Side> make_engine_side(const std::string& folder) {
    return std::make_unique<EngineSide>(folder);
}

}  // namespace fb::bench
