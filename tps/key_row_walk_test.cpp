/*
 * Builds a four-row table in a memory file system, with key upkeep installed so adding rows also
 * writes their key entries. It then erases the row records of Борис and Галина, leaving their key
 * entries without rows. The tests check that walks in either direction, positioning by value and
 * positioning by position string all pass over those stale entries. The tests land only on Анна's
 * and Вера's rows, whose numbers 1 and 3 and names sort in the same order.
 */
#include "tps/key_row_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/memory_file.h"
#include "tps/record_kinds.h"
#include "tps/table_catalog.h"
#include "tps/table_keys.h"

namespace fb::tps {
namespace {

// STRING(8) NAME, LONG NUM; key 0 unique on NUM, key 1 on NAME allowing duplicates.
TableLayout people() {
    TableLayout l;
    // Eight bytes of NAME followed by the four-byte LONG NUM at offset 8.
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
    by_num.components = {{1, false}};
    KeyDecl by_name;
    by_name.label = "P:KEYNAME";
    by_name.attributes = key_attr::kDuplicates;
    by_name.components = {{0, false}};
    l.keys = {by_num, by_name};
    l.oem = true;
    return l;
}

std::string row(const char* name_utf8, std::int32_t num) {
    // The name is converted from UTF-8 to the table's code page and space-padded to eight bytes.
    // The LONG follows in host byte order.
    std::string r = platform::utf8_to_ansi(name_utf8);
    r.resize(8, ' ');
    r.append(reinterpret_cast<const char*>(&num), 4);
    return r;
}

class KeyRowWalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Pager::open(fs_, "/walk.tps", platform::Access::ReadWrite,
                                platform::Share::DenyNone, true, pager_)
                        .ok());
        ASSERT_TRUE(pager_->begin_access().ok());
        ASSERT_TRUE(create_table(*pager_, "PEOPLE", layout_, table_).ok());
        install_key_upkeep(*table_);
        encoder_ = std::make_unique<KeyEncoder>(table_->layout(), table_->collation());
        const char* names[] = {"Анна", "Борис", "Вера", "Галина"};
        for (int i = 0; i < 4; ++i) {
            images_.push_back(row(names[i], i + 1));
            std::uint32_t r = 0;
            ASSERT_TRUE(table_->add(images_.back(), r).ok());
            records_.push_back(r);
        }
        // Борис and Галина lose their row records; their key entries stay behind.
        for (int i : {1, 3})
            ASSERT_TRUE(pager_->erase(row_key(table_->number(), records_[i])).ok());
    }
    void TearDown() override {
        if (pager_ && pager_->active()) {
            EXPECT_TRUE(pager_->end_access().ok());
        }
    }

    platform::MemoryFileSystem fs_;
    std::unique_ptr<Pager> pager_;
    TableLayout layout_ = people();
    std::unique_ptr<Table> table_;
    std::unique_ptr<KeyEncoder> encoder_;
    std::vector<std::string> images_;
    std::vector<std::uint32_t> records_;
};

TEST_F(KeyRowWalkTest, EntriesWithoutRowsArePassedOver) {
    for (std::uint8_t k : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(k));
        KeyRowWalk walk(*table_, *encoder_, k);
        KeyRow r;
        bool found = false;
        std::vector<std::uint32_t> forward, backward;
        ASSERT_TRUE(walk.first(r, found).ok());
        while (found) {
            forward.push_back(r.entry.record);
            // Only rows 0 and 2 still exist, so any returned image must be one of theirs.
            EXPECT_EQ(r.image, images_[r.entry.record == records_[0] ? 0 : 2]);
            // r.entry.key lies inside r; next() reads it before r changes.
            ASSERT_TRUE(walk.next(r.entry.key, r, found).ok());
        }
        ASSERT_TRUE(walk.last(r, found).ok());
        while (found) {
            backward.push_back(r.entry.record);
            ASSERT_TRUE(walk.previous(r.entry.key, r, found).ok());
        }
        EXPECT_EQ(forward, (std::vector<std::uint32_t>{records_[0], records_[2]}));
        EXPECT_EQ(backward, (std::vector<std::uint32_t>{records_[2], records_[0]}));
    }
}

TEST_F(KeyRowWalkTest, PositioningLandsOnExistingRows) {
    KeyRowWalk names(*table_, *encoder_, 1);
    struct Case {
        const char* name;
        std::string value;
        bool forward;
        int expected;  // index into the rows, -1 for none
    };
    const Case cases[] = {
        {"the gone row's value, forward", row("Борис", 0), true, 2},
        {"the gone row's value, backward", row("Борис", 0), false, 0},
        {"an existing value, backward", row("Вера", 0), false, 2},
        {"past the last existing row", row("Галина", 0), true, -1},
        {"before the first", row("А", 0), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRow r;
        bool found = false;
        ASSERT_TRUE(names.from_value(c.value, c.forward, r, found).ok());
        ASSERT_EQ(found, c.expected >= 0);
        if (found) {
            EXPECT_EQ(r.entry.record, records_[c.expected]);
            EXPECT_EQ(r.image, images_[c.expected]);
        }
    }
    // A position string taken from a row leads back to it; one of a gone row moves on.
    KeyRow r;
    bool found = false;
    std::string vera = encoder_->position(1, images_[2], records_[2]);
    // Backward positioning first tries the exact key part, so Вера's own position finds her.
    ASSERT_TRUE(names.from_position(vera, false, r, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(r.entry.record, records_[2]);
    std::string boris = encoder_->position(1, images_[1], records_[1]);
    // Forward from Борис's position reaches his entry, and settling passes over it to Вера's row.
    ASSERT_TRUE(names.from_position(boris, true, r, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(r.entry.record, records_[2]);
}

}  // namespace
}  // namespace fb::tps
