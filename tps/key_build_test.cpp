/*
 * Tests build_key and build_keys on an in-memory file holding a people table whose rows are added
 * through a keep_keys hook that calls KeyUpkeep::keep_current with true, so keys are left to be
 * built. The fixture and World each open a pager, create the table, and read back key order with
 * KeyLookup and counters with read_key_counter. The tests compare entry order and counters after
 * builds: in-memory against spilled sorts, stale index entries against rebuilds, and builds
 * cancelled at each progress event against an uncancelled one.
 */
#include "tps/key_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/key_lookup.h"
#include "tps/key_upkeep.h"
#include "tps/table_catalog.h"
#include "tps/table_keys.h"

namespace fb::tps {
namespace {

// STRING(8) NAME, LONG NUM. Key 0 unique on NUM (nulls left out), key 1 names allowing
// duplicates, key 2 an index on names not kept current automatically.
TableLayout people() {
    // Twelve-byte records: an 8-byte string at offset 0 and a 4-byte LONG at offset 8.
    TableLayout l;
    l.record_length = 12;
    FieldDecl name;
    name.type = FieldType::String;
    name.label = "P:NAME";
    name.size = 8;
    name.picture = "@s8";
    FieldDecl num;
    num.type = FieldType::Long;
    num.label = "P:NUM";
    num.offset = 8;
    num.size = 4;
    l.fields = {name, num};
    KeyDecl by_num;
    by_num.label = "P:KEYNUM";
    by_num.attributes = key_attr::kExcludeNulls;
    // Components name fields by index: 1 is NUM, 0 is NAME.
    by_num.components = {{1, false}};
    KeyDecl by_name;
    by_name.label = "P:KEYNAME";
    by_name.attributes = key_attr::kDuplicates;
    by_name.components = {{0, false}};
    KeyDecl index;
    index.label = "P:INDEX";
    // kIndex makes build_keys skip this key; only build_key builds it.
    index.attributes = key_attr::kIndex | key_attr::kDuplicates;
    index.components = {{0, false}};
    l.keys = {by_num, by_name, index};
    l.oem = true;
    return l;
}

std::string row(const char* name_utf8, std::int32_t num) {
    // The name goes to the single-byte code page and is padded with spaces (or cut) to 8 bytes;
    // the number follows as its 4 raw bytes in host order.
    std::string r = platform::utf8_to_ansi(name_utf8);
    r.resize(8, ' ');
    r.append(reinterpret_cast<const char*>(&num), 4);
    return r;
}

class KeyBuildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Pager::open(fs_, "/build.tps", platform::Access::ReadWrite,
                                platform::Share::DenyNone, true, pager_)
                        .ok());
        ASSERT_TRUE(pager_->begin_access().ok());
        ASSERT_TRUE(create_table(*pager_, "PEOPLE", layout_, table_).ok());
        encoder_ = std::make_unique<KeyEncoder>(table_->layout(), table_->collation());
    }
    void TearDown() override {
        if (pager_ && pager_->active()) {
            EXPECT_TRUE(pager_->end_access().ok());
        }
    }

    // Rows appended without key upkeep.
    void append(const std::vector<std::string>& rows, std::vector<std::uint32_t>& records) {
        Table* t = table_.get();
        KeyEncoder* enc = encoder_.get();
        table_->hooks().keep_keys = [t, enc](std::uint32_t r, const std::string* o,
                                             const std::string* n) {
            return KeyUpkeep(t->pager(), t->number(), *enc).keep_current(r, o, n, true);
        };
        for (const std::string& image : rows) {
            std::uint32_t r = 0;
            ASSERT_TRUE(table_->add(image, r).ok());
            records.push_back(r);
        }
        install_key_upkeep(*table_);
    }

    std::vector<std::uint32_t> walk(std::uint8_t k) {
        KeyLookup lookup(*pager_, table_->number(), *encoder_, k);
        std::vector<std::uint32_t> out;
        KeyEntry e;
        bool found = false;
        EXPECT_TRUE(lookup.first(e, found).ok());
        while (found) {
            out.push_back(e.record);
            EXPECT_TRUE(lookup.next(e.key, e, found).ok());
        }
        return out;
    }

    CounterData counter(std::uint8_t k) {
        CounterData c;
        bool found = false;
        EXPECT_TRUE(read_key_counter(*pager_, table_->number(), k, c, found).ok());
        return c;
    }

    platform::MemoryFileSystem fs_;
    std::unique_ptr<Pager> pager_;
    TableLayout layout_ = people();
    std::unique_ptr<Table> table_;
    std::unique_ptr<KeyEncoder> encoder_;
};

TEST_F(KeyBuildTest, BuildCompletesKeysAfterAppends) {
    std::vector<std::uint32_t> r;
    // The first row gets its entry through upkeep, so key 0 has one entry and becomes incomplete
    // from r[0] with the appends.
    install_key_upkeep(*table_);
    std::uint32_t first = 0;
    ASSERT_TRUE(table_->add(row("Яков", 9), first).ok());
    append({row("Вера", 3), row("Анна", 1), row("", 0), row("Борис", 2)}, r);
    EXPECT_EQ(walk(0), std::vector<std::uint32_t>{first});
    EXPECT_EQ(counter(0).second, r[0]);

    int commits = 0;
    KeyBuildOptions options;
    options.commit = [&] {
        ++commits;
        return pager_->commit();
    };
    ASSERT_TRUE(build_keys(*table_, *encoder_, options).ok());
    // Trace: NUM 3, 1, 0, 2 for r[0..3] and 9 for first sort as r[1], r[3], r[0], first; r[2]'s 0
    // gets no entry, hence a count of 4.
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{r[1], r[3], r[0], first}));  // 0 is null
    // The blank name of r[2] sorts first; all five rows have an entry.
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{r[2], r[1], r[3], r[0], first}));
    EXPECT_EQ(counter(0).count, 4u);
    EXPECT_EQ(counter(0).second, 0u);
    EXPECT_EQ(counter(1).count, 5u);
    // complete_key commits at the end of each key, and keys 0 and 1 are built, so at least two
    // commits.
    EXPECT_GE(commits, 2);
    // The index is left to its own build.
    EXPECT_EQ(walk(2), std::vector<std::uint32_t>{});
    // A complete key needs nothing; a second build changes nothing.
    ASSERT_TRUE(pager_->commit().ok());
    // Both counters now say 0, so complete_key returns before writing anything.
    ASSERT_TRUE(build_keys(*table_, *encoder_, {}).ok());
    EXPECT_FALSE(pager_->has_changes());
}

// Sorting with every entry spilled on its own gives the same result as sorting in memory.
class KeyBuildBatchTest : public KeyBuildTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(KeyBuildBatchTest, ClashingUniqueValuesLeaveTheKeyIncompleteUntilFixed) {
    KeyBuildOptions options;
    options.fs = &fs_;
    // 0 spills every entry to its own run; 16 MiB keeps them all in memory.
    options.sort_memory_bytes = GetParam();
    options.sort_fan_in = 2;
    std::vector<std::uint32_t> r;
    append({row("Анна", 1), row("Борис", 2), row("Вера", 1), row("Галина", 2), row("Ева", 5)}, r);
    // NUM 1, 2, 1, 2, 5: r[2] and r[3] repeat the values of r[0] and r[1], so their entries are
    // not inserted and error 40 is returned.
    EXPECT_EQ(build_key(*table_, *encoder_, 0, options).code, Error::DuplicateKey);
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{r[0], r[1], r[4]}));
    EXPECT_EQ(counter(0).count, 3u);
    EXPECT_EQ(counter(0).second, r[2]);  // the smallest clashing record number

    // The clashing rows get other numbers; the next build completes the key from there.
    ASSERT_TRUE(table_->change(r[2], row("Вера", 3)).ok());
    ASSERT_TRUE(table_->change(r[3], row("Галина", 4)).ok());
    // The build restarts at r[2]; r[4]'s entry is found with its own record, so it is neither a
    // clash nor inserted again, and r[2] and r[3] are added: 3 + 2 = 5.
    ASSERT_TRUE(build_key(*table_, *encoder_, 0, options).ok());
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{r[0], r[1], r[2], r[3], r[4]}));
    EXPECT_EQ(counter(0).count, 5u);
    EXPECT_EQ(counter(0).second, 0u);
    // The duplicate-allowing key, built in the same batches, is in key order too.
    ASSERT_TRUE(build_key(*table_, *encoder_, 1, options).ok());
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{r[0], r[1], r[2], r[3], r[4]}));
}

INSTANTIATE_TEST_SUITE_P(Batches, KeyBuildBatchTest,
                         ::testing::Values(std::size_t{0}, std::size_t{16} << 20));

TEST_F(KeyBuildTest, IndexBuildReplacesStaleEntriesAndFullBuildStartsOver) {
    install_key_upkeep(*table_);
    std::vector<std::uint32_t> r(3);
    ASSERT_TRUE(table_->add(row("Вера", 1), r[0]).ok());
    ASSERT_TRUE(table_->add(row("Анна", 2), r[1]).ok());
    ASSERT_TRUE(table_->add(row("Борис", 3), r[2]).ok());
    // Key 2 is not kept current by upkeep, so it is incomplete from the first row.
    EXPECT_EQ(counter(2).second, r[0]);
    ASSERT_TRUE(build_key(*table_, *encoder_, 2, {}).ok());
    // Вера, Анна, Борис sort as Анна, Борис, Вера.
    EXPECT_EQ(walk(2), (std::vector<std::uint32_t>{r[1], r[2], r[0]}));

    // A change leaves the index behind until its next build.
    ASSERT_TRUE(table_->change(r[1], row("Юлия", 2)).ok());
    EXPECT_EQ(walk(2), (std::vector<std::uint32_t>{r[1], r[2], r[0]}));
    EXPECT_EQ(counter(2).second, r[1]);
    // An index build deletes the entries of rows from r[1] on and re-adds them: 3 - 2 + 2 = 3
    // entries, with Юлия now last.
    ASSERT_TRUE(build_key(*table_, *encoder_, 2, {}).ok());
    EXPECT_EQ(walk(2), (std::vector<std::uint32_t>{r[2], r[0], r[1]}));
    EXPECT_EQ(counter(2).count, 3u);

    // A full build deletes and rebuilds every entry, to the same result.
    KeyBuildOptions full;
    full.full = true;
    ASSERT_TRUE(build_key(*table_, *encoder_, 1, full).ok());
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{r[2], r[0], r[1]}));
    EXPECT_EQ(counter(1).count, 3u);
    EXPECT_EQ(counter(1).second, 0u);
}

// Run files are made only in "/sort"; this file system remembers every one it created.
class RecordingFileSystem : public platform::MemoryFileSystem {
  public:
    RecordingFileSystem() { EXPECT_TRUE(make_directory("/sort").ok()); }
    platform::IoStatus open(const std::string& path, platform::Access access, platform::Share share,
                            bool create, std::unique_ptr<platform::File>& out) override {
        // rfind from position 0 is a prefix test.
        if (create && path.rfind("/sort/", 0) == 0) created.insert(path);
        return MemoryFileSystem::open(path, access, share, create, out);
    }
    std::set<std::string> created;
};

// One file with the people table, rows appended without key upkeep.
struct World {
    RecordingFileSystem fs;
    std::unique_ptr<Pager> pager;
    std::unique_ptr<Table> table;
    std::unique_ptr<KeyEncoder> encoder;

    explicit World(const std::vector<std::string>& rows) {
        EXPECT_TRUE(Pager::open(fs, "/w.tps", platform::Access::ReadWrite,
                                platform::Share::DenyNone, true, pager)
                        .ok());
        EXPECT_TRUE(pager->begin_access().ok());
        EXPECT_TRUE(create_table(*pager, "PEOPLE", people(), table).ok());
        encoder = std::make_unique<KeyEncoder>(table->layout(), table->collation());
        Table* t = table.get();
        KeyEncoder* enc = encoder.get();
        table->hooks().keep_keys = [t, enc](std::uint32_t r, const std::string* o,
                                            const std::string* n) {
            return KeyUpkeep(t->pager(), t->number(), *enc).keep_current(r, o, n, true);
        };
        for (const std::string& image : rows) {
            std::uint32_t r = 0;
            EXPECT_TRUE(table->add(image, r).ok());
        }
        install_key_upkeep(*table);
        // Committing here means each build starts from a file with no pending changes.
        EXPECT_TRUE(pager->commit().ok());
    }

    KeyBuildOptions options(std::size_t memory) {
        KeyBuildOptions o;
        o.fs = &fs;
        o.sort_folder = "/sort";
        o.sort_memory_bytes = memory;
        o.sort_fan_in = 2;
        o.commit_pages = 1;  // commit as often as possible
        Pager* p = pager.get();
        o.commit = [p] { return p->commit(); };
        return o;
    }

    // Key order (record numbers) and counter of key k.
    std::pair<std::vector<std::uint32_t>, CounterData> key(std::uint8_t k) {
        KeyLookup lookup(*pager, table->number(), *encoder, k);
        std::vector<std::uint32_t> order;
        KeyEntry e;
        bool found = false;
        EXPECT_TRUE(lookup.first(e, found).ok());
        while (found) {
            order.push_back(e.record);
            EXPECT_TRUE(lookup.next(e.key, e, found).ok());
        }
        CounterData c;
        EXPECT_TRUE(read_key_counter(*pager, table->number(), k, c, found).ok());
        return {order, c};
    }

    // The file is sound and the keys kept current automatically hold only true entries, as
    // many as their counters say, and an entry for every row below their missing-from number.
    void expect_consistent() {
        const IntegrityReport report = check_integrity(*pager);
        EXPECT_TRUE(report.ok) << report.fault;
        for (std::uint8_t k = 0; k < 2; ++k) {
            KeyLookup lookup(*pager, table->number(), *encoder, k);
            // Record numbers holding an entry, so the row scan below can check coverage and the
            // counter.
            std::set<std::uint32_t> with_entry;
            KeyEntry e;
            bool found = false;
            ASSERT_TRUE(lookup.first(e, found).ok());
            while (found) {
                std::string image;
                ASSERT_TRUE(table->read(e.record, image).ok()) << "key " << int(k);
                EXPECT_EQ(e.key, encoder->entry_key(table->number(), k, image, e.record));
                EXPECT_TRUE(with_entry.insert(e.record).second);
                ASSERT_TRUE(lookup.next(e.key, e, found).ok());
            }
            const CounterData c = key(k).second;
            EXPECT_EQ(c.count, with_entry.size()) << "key " << int(k);
            std::uint32_t r = 0;
            std::string image;
            // next from 0 yields the first row.
            ASSERT_TRUE(table->next(0, r, image, found).ok());
            while (found) {
                if ((c.second == 0 || r < c.second) && !encoder->is_null(k, image)) {
                    EXPECT_TRUE(with_entry.count(r)) << "key " << int(k) << " row " << r;
                }
                ASSERT_TRUE(table->next(r, r, image, found).ok());
            }
        }
    }

    void expect_no_run_file() {
        for (const auto& p : fs.created)
            EXPECT_FALSE(fs.exists(p)) << p;
    }
};

// Random rows over few names and numbers, so both keys see many equal values (and nulls).
std::vector<std::string> random_rows(std::size_t n, std::uint32_t seed) {
    // Two spellings of Вера and a blank name give case-differing, equal and empty values for key
    // 1.
    static const char* names[] = {"Анна", "Борис", "вера", "Вера", "", "Ёж", "Яков", "Zoe"};
    std::mt19937 gen(seed);
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back(row(names[gen() % 8], static_cast<std::int32_t>(gen() % (n / 2 + 1)) - 3));
    return rows;
}

TEST(KeyBuildSort, SpillingEveryEntryGivesTheInMemoryResult) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        const auto rows = random_rows(150, seed);
        World memory(rows);
        World spilled(rows);
        // 1 << 30 bytes never spills; 0 spills every entry.
        const Status a = build_keys(*memory.table, *memory.encoder, memory.options(1u << 30));
        const Status b = build_keys(*spilled.table, *spilled.encoder, spilled.options(0));
        EXPECT_EQ(a.code, Error::DuplicateKey);  // the numbers repeat
        EXPECT_EQ(b.code, a.code);
        EXPECT_TRUE(memory.fs.created.empty());
        EXPECT_GE(spilled.fs.created.size(), rows.size());
        // Run files must all be gone after the merge.
        spilled.expect_no_run_file();
        for (std::uint8_t k = 0; k < 2; ++k) {
            const auto [order_a, counter_a] = memory.key(k);
            const auto [order_b, counter_b] = spilled.key(k);
            EXPECT_EQ(order_a, order_b) << "key " << int(k);
            EXPECT_EQ(counter_a.count, counter_b.count);
            EXPECT_EQ(counter_a.second, counter_b.second);
        }
        // The unique key keeps the first row of each value; the first row that repeats a value
        // is where it stays incomplete.
        std::set<std::int32_t> seen;
        std::uint32_t first_clash = 0;
        std::vector<std::uint32_t> kept;
        // The model takes record numbers as first + i; kept holds the index of each value's first
        // non-null row, first_clash the 1-based index of the first repeat, 0 meaning none.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::int32_t v = 0;
            std::memcpy(&v, rows[i].data() + 8, 4);
            if (v == 0) continue;  // null for the key
            if (seen.insert(v).second) {
                kept.push_back(static_cast<std::uint32_t>(i));
            } else if (first_clash == 0) {
                first_clash = static_cast<std::uint32_t>(i) + 1;
            }
        }
        std::uint32_t first = 0;
        std::string image;
        bool found = false;
        ASSERT_TRUE(memory.table->next(0, first, image, found).ok());
        const auto [order, counter] = memory.key(0);
        EXPECT_EQ(counter.count, kept.size());
        // For first = 1 and a first repeat at i = 5, first_clash is 6 and the counter is 1 + 6 - 1
        // = 6, that row's record.
        EXPECT_EQ(counter.second, first + first_clash - 1);
        std::vector<std::uint32_t> kept_records;
        for (const auto i : kept)
            kept_records.push_back(first + i);
        std::sort(kept_records.begin(), kept_records.end());
        std::vector<std::uint32_t> sorted_order = order;
        std::sort(sorted_order.begin(), sorted_order.end());
        // Entries are in value order, so both sides are sorted by record number before comparing.
        EXPECT_EQ(sorted_order, kept_records);
        memory.expect_consistent();
        spilled.expect_consistent();
    }
}

// Cancelling at each progress event in turn: error 93, a sound file whose keys say they must be
// built again, no run file left, and the next build gives what an uncancelled build gives.
class KeyBuildCancel : public ::testing::TestWithParam<bool> {};

TEST_P(KeyBuildCancel, AtEveryProgressEventLeavesAFileTheNextBuildCompletes) {
    const bool full = GetParam();
    const auto rows = random_rows(24, 5);
    auto prepare = [&](World& w) {
        // The key is first built completely, so the full build has entries to delete.
        if (full) (void)build_keys(*w.table, *w.encoder, w.options(0));  // complete, then over
    };
    World reference(rows);
    prepare(reference);
    KeyBuildOptions options = reference.options(0);
    options.full = full;
    options.progress_every = 1;
    std::vector<int> percents;
    options.progress = [&](int p) {
        percents.push_back(p);
        return true;
    };
    // The uncancelled run records every progress event; the loop below cancels at each one in
    // turn.
    const Status expected = build_keys(*reference.table, *reference.encoder, options);
    ASSERT_GT(percents.size(), 4u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LE(percents.back(), 100);

    for (std::size_t cancel_at = 1; cancel_at <= percents.size(); ++cancel_at) {
        SCOPED_TRACE("cancelled at event " + std::to_string(cancel_at));
        World w(rows);
        prepare(w);
        // Odd events sort with no memory and even ones with 1 MiB, covering spilled and in-memory
        // sorts.
        KeyBuildOptions o = w.options(cancel_at % 2 ? 0 : 1u << 20);
        o.full = full;
        o.progress_every = 1;
        std::size_t events = 0;
        // Returns false on the cancel_at-th event, which ends the build with error 93; no event
        // may follow it.
        o.progress = [&](int) { return ++events < cancel_at; };
        EXPECT_EQ(build_keys(*w.table, *w.encoder, o).code, Error::BuildCancelled);
        EXPECT_EQ(events, cancel_at);
        w.expect_no_run_file();
        w.expect_consistent();
        // A cancelled build leaves at least one key saying it must be built again.
        EXPECT_TRUE(w.key(0).second.second != 0 || w.key(1).second.second != 0);

        // A plain build after the cancel must reach the reference's error code, key order and
        // counters.
        EXPECT_EQ(build_keys(*w.table, *w.encoder, w.options(0)).code, expected.code);
        w.expect_consistent();
        for (std::uint8_t k = 0; k < 2; ++k) {
            EXPECT_EQ(w.key(k).first, reference.key(k).first) << "key " << int(k);
            EXPECT_EQ(w.key(k).second.count, reference.key(k).second.count);
            EXPECT_EQ(w.key(k).second.second, reference.key(k).second.second);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plain, KeyBuildCancel, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Full, KeyBuildCancel, ::testing::Values(true));

}  // namespace
}  // namespace fb::tps
