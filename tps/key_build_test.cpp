#include "tps/key_build.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/memory_file.h"
#include "tps/key_lookup.h"
#include "tps/key_upkeep.h"
#include "tps/table_catalog.h"
#include "tps/table_keys.h"

namespace fb::tps {
namespace {

// STRING(8) NAME, LONG NUM. Key 0 unique on NUM (nulls left out), key 1 names allowing
// duplicates, key 2 an index on names not kept current automatically.
TableLayout people() {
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
    by_num.components = {{1, false}};
    KeyDecl by_name;
    by_name.label = "P:KEYNAME";
    by_name.attributes = key_attr::kDuplicates;
    by_name.components = {{0, false}};
    KeyDecl index;
    index.label = "P:INDEX";
    index.attributes = key_attr::kIndex | key_attr::kDuplicates;
    index.components = {{0, false}};
    l.keys = {by_num, by_name, index};
    l.oem = true;
    return l;
}

std::string row(const char* name_utf8, std::int32_t num) {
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
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{r[1], r[3], r[0], first}));  // 0 is null
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{r[2], r[1], r[3], r[0], first}));
    EXPECT_EQ(counter(0).count, 4u);
    EXPECT_EQ(counter(0).second, 0u);
    EXPECT_EQ(counter(1).count, 5u);
    EXPECT_GE(commits, 2);
    // The index is left to its own build.
    EXPECT_EQ(walk(2), std::vector<std::uint32_t>{});
    // A complete key needs nothing; a second build changes nothing.
    ASSERT_TRUE(pager_->commit().ok());
    ASSERT_TRUE(build_keys(*table_, *encoder_, {}).ok());
    EXPECT_FALSE(pager_->has_changes());
}

// Batches of one entry each give the same result as one batch for all.
class KeyBuildBatchTest : public KeyBuildTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(KeyBuildBatchTest, ClashingUniqueValuesLeaveTheKeyIncompleteUntilFixed) {
    KeyBuildOptions options;
    options.batch_bytes = GetParam();
    std::vector<std::uint32_t> r;
    append({row("Анна", 1), row("Борис", 2), row("Вера", 1), row("Галина", 2), row("Ева", 5)}, r);
    EXPECT_EQ(build_key(*table_, *encoder_, 0, options).code, Error::DuplicateKey);
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{r[0], r[1], r[4]}));
    EXPECT_EQ(counter(0).count, 3u);
    EXPECT_EQ(counter(0).second, r[2]);  // the smallest clashing record number

    // The clashing rows get other numbers; the next build completes the key from there.
    ASSERT_TRUE(table_->change(r[2], row("Вера", 3)).ok());
    ASSERT_TRUE(table_->change(r[3], row("Галина", 4)).ok());
    ASSERT_TRUE(build_key(*table_, *encoder_, 0, options).ok());
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{r[0], r[1], r[2], r[3], r[4]}));
    EXPECT_EQ(counter(0).count, 5u);
    EXPECT_EQ(counter(0).second, 0u);
    // The duplicate-allowing key, built in the same batches, is in key order too.
    ASSERT_TRUE(build_key(*table_, *encoder_, 1, options).ok());
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{r[0], r[1], r[2], r[3], r[4]}));
}

INSTANTIATE_TEST_SUITE_P(Batches, KeyBuildBatchTest,
                         ::testing::Values(std::size_t{1}, std::size_t{16} << 20));

TEST_F(KeyBuildTest, IndexBuildReplacesStaleEntriesAndFullBuildStartsOver) {
    install_key_upkeep(*table_);
    std::vector<std::uint32_t> r(3);
    ASSERT_TRUE(table_->add(row("Вера", 1), r[0]).ok());
    ASSERT_TRUE(table_->add(row("Анна", 2), r[1]).ok());
    ASSERT_TRUE(table_->add(row("Борис", 3), r[2]).ok());
    EXPECT_EQ(counter(2).second, r[0]);
    ASSERT_TRUE(build_key(*table_, *encoder_, 2, {}).ok());
    EXPECT_EQ(walk(2), (std::vector<std::uint32_t>{r[1], r[2], r[0]}));

    // A change leaves the index behind until its next build.
    ASSERT_TRUE(table_->change(r[1], row("Юлия", 2)).ok());
    EXPECT_EQ(walk(2), (std::vector<std::uint32_t>{r[1], r[2], r[0]}));
    EXPECT_EQ(counter(2).second, r[1]);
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

}  // namespace
}  // namespace fb::tps
