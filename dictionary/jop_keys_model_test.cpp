// The journal's five keys kept by the engine, checked against a model: random adds, changes
// and deletes of JOP rows, refused stores on the unique key, commits and reopening the file,
// each key's order and counter compared with what the model rows give.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/locale_settings.h"
#include "dictionary/records.h"
#include "dictionary/tps_layout.h"
#include "platform/codepage.h"
#include "platform/memory_file.h"
#include "tps/collation.h"
#include "tps/field_types.h"
#include "tps/key_encoder.h"
#include "tps/key_lookup.h"
#include "tps/key_row_walk.h"
#include "tps/pager.h"
#include "tps/table_catalog.h"
#include "tps/table_keys.h"

namespace fb::dict {
namespace {

// File path inside the in-memory file system; the constructor makes the directory.
constexpr char kPath[] = "/data/!jop.tps";
constexpr char kTableName[] = "JOP";

// The key values of one row, as the program sets them.
struct JopKeys {
    // KOD is the unsigned key field; 0 is left out of its key like every other null.
    std::uint32_t kod = 0;
    std::int32_t day = 0;  // day number, 0 = no date
    double summa = 0;
    std::int16_t gtv = 0;
    std::int32_t str = 0;
    // NAME is not one of the five keys, but it is part of the row image that check compares.
    std::string name;
};

// Builds the full record bytes of a row from its key values through JopRecord's setters.
std::string image_of(const JopKeys& k) {
    JopRecord r;
    r.set_KOD(k.kod);
    r.set_DATE1(k.day);
    r.set_SUMMA(k.summa);
    r.set_K_GTV(k.gtv);
    r.set_K_STR(k.str);
    r.set_NAME(k.name);
    return std::string(r.data(), r.size());
}

// Key k of JOP: its value in the model (null when 0) in an order-preserving double.
double key_value(std::uint8_t key, const JopKeys& k) {
    // Key indexes 0 to 4 are KOD, DATE1, SUMMA, K_GTV and K_STR. Every int32 and uint32 fits a
    // double exactly, so comparing the doubles orders values as the fields do, and unsigned KOD
    // values above 0x7FFFFFFF stay above every positive int.
    switch (key) {
        case 0:
            return k.kod;
        case 1:
            return k.day;
        case 2:
            return k.summa;
        case 3:
            return k.gtv;
        default:
            return k.str;
    }
}
constexpr std::uint8_t kKeys = 5;

std::int32_t day(int y, int m, int d) {
    return static_cast<std::int32_t>(tps::day_number_of(y, m, d));
}

// Keeps a model map of record number to key values beside a real JOP table in a memory file
// system. It applies the same random operations to both and compares them key by key.
class JopKeysModel {
  public:
    explicit JopKeysModel(unsigned seed) : rng_(seed) {
        // The collation is process-wide, so it is saved here and restored by the destructor to
        // leave later tests unaffected.
        saved_ = tps::current_collation();
        // The program's locale, as it applies it at start-up.
        const LocaleSettings& s = locale_settings();
        tps::apply_current_case_table(s.case_table);
        tps::apply_current_sequence(s.collation);
        // An ASSERT that fails inside open only returns from open, so callers test HasFatalFailure
        // after construction.
        EXPECT_TRUE(fs_.make_directory("/data").ok());
        open(true);
    }
    ~JopKeysModel() {
        close();
        tps::set_current_collation(saved_);
    }

    void open(bool create) {
        ASSERT_TRUE(tps::Pager::open(fs_, kPath, platform::Access::ReadWrite,
                                     platform::Share::DenyNone, create, pager_)
                        .ok());
        ASSERT_TRUE(pager_->begin_access().ok());
        if (create) {
            ASSERT_TRUE(tps::create_table(*pager_, kTableName, layout_, table_).ok());
        } else {
            // On reopening, the JOP layout is handed in as the declared layout.
            tps::OpenOptions options;
            options.declared = &layout_;
            ASSERT_TRUE(tps::open_table(*pager_, kTableName, options, table_).ok());
        }
        // Key upkeep is installed on every open, on the freshly created table as well as the
        // reopened one, before any row is stored.
        install_key_upkeep(*table_);
        // The encoder is built last because it takes the table's own layout and collation.
        encoder_ = std::make_unique<tps::KeyEncoder>(table_->layout(), table_->collation());
    }
    void close() {
        // Released in reverse order of open: encoder, table, then the pager, whose access is ended
        // only if it is still active.
        encoder_.reset();
        table_.reset();
        if (pager_) {
            if (pager_->active()) {
                EXPECT_TRUE(pager_->end_access().ok());
            }
            EXPECT_TRUE(pager_->close().ok());
            pager_.reset();
        }
    }
    void commit() {
        // Ending the access and starting a new one splits the run into separate accesses, as a
        // commit point.
        ASSERT_TRUE(pager_->end_access().ok());
        ASSERT_TRUE(pager_->begin_access().ok());
    }
    void reopen() {
        close();
        open(false);
    }

    // Every record of the file, in order: rows, key entries and counters alike.
    std::vector<std::string> dump() {
        // Records are read through the pager, below the table, so a refused store that left any
        // stray key entry or counter change shows as a difference.
        std::vector<std::string> out;
        tps::Cursor at;
        bool found = false;
        EXPECT_TRUE(pager_->first(at, found).ok());
        while (found) {
            out.emplace_back(at.record_view());
            EXPECT_TRUE(pager_->next(at, found).ok());
        }
        return out;
    }

    // The model's order of key k: values in key order, equal values by record number.
    std::vector<std::uint32_t> expected_order(std::uint8_t key) const {
        // std::multimap places each new equal value after the ones already there, and rows_ is
        // walked by ascending record number, so ties come out by record number; 0 values are
        // skipped as nulls. Example: gtv 7, 9, 7 on records 1, 2, 3 gives 1, 3, 2.
        std::multimap<double, std::uint32_t> order;
        for (const auto& [rec, k] : rows_) {  // record number order
            const double v = key_value(key, k);
            if (v != 0) order.emplace(v, rec);
        }
        std::vector<std::uint32_t> out;
        for (const auto& [v, rec] : order)
            out.push_back(rec);
        return out;
    }

    // Compares every key's walk (rows and their images), every key counter and the row count
    // with the model; `both_ways` also walks every key backward.
    void check(bool both_ways, const std::string& where) {
        SCOPED_TRACE(where);
        std::uint32_t rows = 0;
        ASSERT_TRUE(table_->row_count(rows).ok());
        EXPECT_EQ(rows, rows_.size());
        for (std::uint8_t key = 0; key < kKeys; ++key) {
            SCOPED_TRACE("key " + std::to_string(key + 1));
            const std::vector<std::uint32_t> expected = expected_order(key);
            tps::KeyRowWalk walk(*table_, *encoder_, key);
            std::vector<std::uint32_t> got;
            tps::KeyRow row;
            bool found = false;
            ASSERT_TRUE(walk.first(row, found).ok());
            // The walk stops one row past the expected length, so a key that leads to extra rows,
            // or loops, still ends and fails the ASSERT_EQ below.
            while (found && got.size() <= expected.size()) {
                got.push_back(row.entry.record);
                const auto m = rows_.find(row.entry.record);
                if (m == rows_.end()) {
                    ADD_FAILURE() << "key leads to row " << row.entry.record
                                  << " the model does not have";
                } else if (row.image != image_of(m->second)) {
                    ADD_FAILURE() << "row " << row.entry.record << " read through the key differs";
                }
                // next continues from the current entry's key value to reach the following row.
                ASSERT_TRUE(walk.next(row.entry.key, row, found).ok());
            }
            ASSERT_EQ(got, expected);
            if (both_ways) {
                std::vector<std::uint32_t> back;
                ASSERT_TRUE(walk.last(row, found).ok());
                while (found && back.size() <= expected.size()) {
                    back.push_back(row.entry.record);
                    ASSERT_TRUE(walk.previous(row.entry.key, row, found).ok());
                }
                // The backward walk is reversed before it is compared with the forward order.
                EXPECT_EQ(std::vector<std::uint32_t>(back.rbegin(), back.rend()), expected);
            }
            tps::CounterData counter;
            ASSERT_TRUE(tps::read_key_counter(*pager_, table_->number(), key, counter, found).ok());
            ASSERT_TRUE(found);
            // Each key's counter must equal the model's number of non-null entries, which is the
            // length of its order; its second field must stay 0.
            EXPECT_EQ(counter.count, expected.size());
            EXPECT_EQ(counter.second, 0u);
        }
    }

    // Values from small domains, so that equal values, nulls (0) and negative numbers are
    // common; dates chosen so that their packed bytes do not sort as the dates do.
    JopKeys random_values() {
        // Each list starts with 0 so that nulls turn up often; the statics are built once and
        // shared by all models.
        static const std::vector<std::int32_t> days = {0,
                                                       day(2023, 12, 31),
                                                       day(2024, 1, 1),
                                                       day(2024, 1, 31),
                                                       day(2024, 2, 1),
                                                       day(2024, 12, 1),
                                                       day(2025, 1, 1),
                                                       day(1801, 1, 1),
                                                       day(9999, 12, 31)};
        static const std::vector<double> sums = {0,   -1234.5, -1,   -0.5, -0.25, 0.25,
                                                 0.5, 1,       3.75, 1e9,  -1e9};
        static const std::vector<std::int16_t> gtvs = {0, -32768, -300, -1, 1, 2, 255, 256, 32767};
        static const std::vector<std::int32_t> strs = {
            0,     std::numeric_limits<std::int32_t>::min(), -70000, -1, 1, 255,
            65536, std::numeric_limits<std::int32_t>::max()};
        JopKeys k;
        k.day = pick(days);
        k.summa = pick(sums);
        k.gtv = pick(gtvs);
        k.str = pick(strs);
        // The name mixes Cyrillic text, converted to the ANSI code page like the program's texts,
        // with a number from 0 to 999.
        k.name = platform::utf8_to_ansi("Запись ") + std::to_string(rng_() % 1000) +
                 platform::utf8_to_ansi(rng_() % 2 ? " ёлка" : " Ёж");
        return k;
    }

    // A KOD no other row has (0, which the key leaves out, now and then); values above
    // 0x7FFFFFFF check that the unsigned field is not ordered as signed.
    std::uint32_t free_kod() {
        static const std::vector<std::uint32_t> wide = {0x7FFFFFFFu, 0x80000000u, 0x80000001u,
                                                        0xFFFFFFFEu, 0xFFFFFFFFu, 0x100u};
        for (;;) {
            std::uint32_t kod = 0;
            // One draw in 20 gives 0, one gives a wide value, and the other 18 give a value from 1
            // to 400.
            const unsigned r = rng_() % 20;
            if (r == 0) {
                kod = 0;
            } else if (r == 1) {
                kod = pick(wide);
            } else {
                kod = 1 + rng_() % 400;
            }
            // 0 is returned even when other rows have it, since the unique key ignores nulls; a
            // taken value sends the loop round for another draw.
            if (kod == 0 || !kod_in_use(kod)) return kod;
        }
    }
    // except names a record number to leave out of the search.
    bool kod_in_use(std::uint32_t kod, std::uint32_t except = 0) const {
        for (const auto& [rec, k] : rows_)
            if (rec != except && k.kod == kod) return true;
        return false;
    }

    std::uint32_t any_row() {
        auto it = rows_.begin();
        // Precondition: rows_ is not empty, or the modulo divides by zero; run only calls this
        // when rows exist.
        std::advance(it, rng_() % rows_.size());
        return it->first;
    }

    // A store that must be refused (error 40) and leave the file exactly as it was.
    void expect_refused(const std::function<tps::Status()>& store, const std::string& what) {
        const std::vector<std::string> before = dump();
        const tps::Status s = store();
        EXPECT_EQ(s.code, tps::Error::DuplicateKey) << what;
        EXPECT_EQ(dump(), before) << what << ": the file changed";
    }

    void run(int steps) {
        // One reopen falls in the middle third of the run and one in the last third; with 2000
        // steps these are 666..1331 and 1333..1998.
        const int reopen_at[2] = {steps / 3 + static_cast<int>(rng_() % (steps / 3)),
                                  2 * steps / 3 + static_cast<int>(rng_() % (steps / 3))};
        for (int step = 0; step < steps; ++step) {
            const std::string where = "step " + std::to_string(step);
            // An empty model always draws 0, so it adds. Otherwise 35% of steps add, 25% change,
            // 25% delete and 15% try a clashing KOD.
            const unsigned r = rows_.empty() ? 0 : rng_() % 100;
            bool refused = false;
            if (r < 35) {  // add
                JopKeys k = random_values();
                k.kod = free_kod();
                std::uint32_t rec = 0;
                ASSERT_TRUE(table_->add(image_of(k), rec).ok()) << where;
                // New rows must get record numbers above every live one; rows_ is ordered, so its
                // last entry is the highest.
                ASSERT_TRUE(rows_.empty() || rec > rows_.rbegin()->first) << where;
                rows_.emplace(rec, k);
            } else if (r < 60) {  // change some fields
                const std::uint32_t rec = any_row();
                JopKeys k = rows_.at(rec);
                const JopKeys fresh = random_values();
                if (rng_() % 2) k.day = fresh.day;
                if (rng_() % 2) k.summa = fresh.summa;
                if (rng_() % 2) k.gtv = fresh.gtv;
                if (rng_() % 2) k.str = fresh.str;
                if (rng_() % 2) k.name = fresh.name;
                if (rng_() % 4 == 0) k.kod = free_kod();
                ASSERT_TRUE(table_->change(rec, image_of(k)).ok()) << where;
                rows_[rec] = k;
            } else if (r < 85) {  // delete
                const std::uint32_t rec = any_row();
                ASSERT_TRUE(table_->remove(rec).ok()) << where;
                rows_.erase(rec);
            } else {  // a KOD another row has: add or change refused
                std::vector<std::uint32_t> with_kod;
                for (const auto& [rec, k] : rows_)
                    if (k.kod != 0) with_kod.push_back(rec);
                // continue skips the commit and the check for this step.
                if (with_kod.empty()) continue;
                const JopKeys& taken = rows_.at(with_kod[rng_() % with_kod.size()]);
                // Draws 85 to 91 try an add, 92 to 99 a change.
                if (r < 92) {
                    JopKeys k = random_values();
                    k.kod = taken.kod;
                    std::uint32_t rec = 0;
                    expect_refused([&] { return table_->add(image_of(k), rec); },
                                   where + ": add with KOD " + std::to_string(k.kod));
                } else {
                    std::uint32_t rec = any_row();
                    // A row that already holds that KOD would be changed to its own value, which
                    // the unique key accepts.
                    if (rows_.at(rec).kod == taken.kod) continue;  // its own KOD is no clash
                    JopKeys k = rows_.at(rec);
                    const JopKeys fresh = random_values();
                    k.day = fresh.day;
                    k.gtv = fresh.gtv;
                    k.kod = taken.kod;
                    expect_refused([&] { return table_->change(rec, image_of(k)); },
                                   where + ": change to KOD " + std::to_string(k.kod));
                }
                refused = true;
            }
            if (rng_() % 40 == 0) commit();
            if (step == reopen_at[0] || step == reopen_at[1]) {
                commit();
                reopen();
                check(true, where + " after reopening");
            } else if (refused || step % 5 == 0) {
                check(step % 50 == 0, where);
            }
            // ASSERTs inside helpers only leave those helpers, so the loop stops here once one has
            // failed.
            if (::testing::Test::HasFatalFailure()) return;
        }
        check(true, "end");
        // No commit precedes this reopen; close ends the active access itself.
        reopen();
        check(true, "end, reopened");
    }

    std::map<std::uint32_t, JopKeys>& rows() { return rows_; }
    tps::Table& table() { return *table_; }

  private:
    template <class T>
    T pick(const std::vector<T>& v) {
        return v[rng_() % v.size()];
    }

    std::mt19937 rng_;
    tps::CollationTables saved_;
    platform::MemoryFileSystem fs_;
    tps::TableLayout layout_ = to_tps_layout(FileId::JOP);
    std::unique_ptr<tps::Pager> pager_;
    std::unique_ptr<tps::Table> table_;
    std::unique_ptr<tps::KeyEncoder> encoder_;
    std::map<std::uint32_t, JopKeys> rows_;
};

class JopKeysModelTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(JopKeysModelTest, EveryKeyFollowsTheModel) {
    JopKeysModel model(GetParam());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    model.run(2000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, JopKeysModelTest, ::testing::Values(1u, 2024u, 90210u));

// Three rows share gtv 7 and one date but have KODs 30, 10 and 20. The middle row moves away on
// K_GTV and DATE1 and then back.
TEST(JopKeysModelCase, EqualValuesKeepRecordOrderAfterAChangeAndBack) {
    JopKeysModel model(5);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    std::vector<std::uint32_t> recs;
    for (std::uint32_t kod : {30u, 10u, 20u}) {
        JopKeys k;
        k.kod = kod;
        k.gtv = 7;
        k.day = day(2024, 3, 1);
        std::uint32_t rec = 0;
        ASSERT_TRUE(model.table().add(image_of(k), rec).ok());
        model.rows().emplace(rec, k);
        recs.push_back(rec);
    }
    JopKeys middle = model.rows().at(recs[1]);
    middle.gtv = 9;
    middle.day = day(2023, 3, 1);
    ASSERT_TRUE(model.table().change(recs[1], image_of(middle)).ok());
    model.rows()[recs[1]] = middle;
    // K_GTV order: the two rows still at 7 by record number, then the one at 9.
    EXPECT_EQ(model.expected_order(3), (std::vector<std::uint32_t>{recs[0], recs[2], recs[1]}));
    model.check(true, "changed");
    middle.gtv = 7;
    middle.day = day(2024, 3, 1);
    ASSERT_TRUE(model.table().change(recs[1], image_of(middle)).ok());
    model.rows()[recs[1]] = middle;
    // Back among its equals, the row takes its record number's place, not the last one.
    EXPECT_EQ(model.expected_order(3), recs);
    EXPECT_EQ(model.expected_order(1), recs);
    model.check(true, "changed back");
    // KOD order is by value, 10, 20, 30, which gives the second, third and first of the rows
    // added.
    EXPECT_EQ(model.expected_order(0), (std::vector<std::uint32_t>{recs[1], recs[2], recs[0]}));
}

}  // namespace
}  // namespace fb::dict
