#include "tps/key_upkeep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/memory_file.h"
#include "tps/key_lookup.h"
#include "tps/record_kinds.h"

namespace fb::tps {
namespace {

constexpr std::uint32_t kTable = 2;

FieldDecl field(FieldType type, std::uint16_t offset, std::uint16_t size) {
    FieldDecl f;
    f.type = type;
    f.offset = offset;
    f.size = size;
    return f;
}

KeyDecl key(std::uint8_t attributes, std::vector<KeyComponent> components) {
    KeyDecl k;
    k.attributes = attributes;
    k.components = std::move(components);
    return k;
}

// STRING(8) NAME, LONG NUM. Keys: 0 names (duplicates, case ignored, nulls left out),
// 1 numbers (unique, nulls left out), 2 an index on names not kept current automatically,
// 3 an index declared without components.
TableLayout people() {
    TableLayout l;
    l.record_length = 12;
    l.fields = {field(FieldType::String, 0, 8), field(FieldType::Long, 8, 4)};
    l.keys = {
        key(key_attr::kDuplicates | key_attr::kIgnoreCase | key_attr::kExcludeNulls, {{0, false}}),
        key(key_attr::kExcludeNulls, {{1, false}}),
        key(key_attr::kIndex | key_attr::kDuplicates, {{0, false}}),
        key(key_attr::kDynamicIndex, {}),
    };
    l.oem = true;
    return l;
}

CollationRecord program_collation() {
    CollationRecord c;
    c.oem = true;
    c.tables.apply_case_table(
        platform::utf8_to_ansi("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ,"
                               "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщьыъэюя"));
    c.tables.apply_sequence(
        platform::utf8_to_ansi("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    return c;
}

std::string row(const char* name_utf8, std::int32_t num) {
    std::string r = platform::utf8_to_ansi(name_utf8);
    r.resize(8, ' ');
    r.append(reinterpret_cast<const char*>(&num), 4);
    return r;
}

class KeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Pager::open(fs_, "/keys.tps", platform::Access::ReadWrite,
                                platform::Share::DenyNone, true, pager_)
                        .ok());
        ASSERT_TRUE(pager_->begin_access().ok());
        for (std::uint8_t k = 0; k < layout_.keys.size(); ++k)
            ASSERT_TRUE(write_key_counter(*pager_, kTable, k, {}).ok());
        // Neighbours that no walk of table 2 may reach: table 1's and table 3's key 0.
        for (std::uint32_t other : {1u, 3u}) {
            std::string k = key_prefix(other, 0) + "zzzzzzzz";
            ASSERT_TRUE(pager_->insert(k + "\0\0\0\x01", k.size()).ok());
        }
    }
    void TearDown() override {
        if (pager_ && pager_->active()) {
            EXPECT_TRUE(pager_->end_access().ok());
        }
    }

    // Record numbers in the order of key k, walking forward and checked walking backward.
    std::vector<std::uint32_t> walk(std::uint8_t k) {
        KeyLookup lookup(*pager_, kTable, encoder_, k);
        std::vector<std::uint32_t> out;
        KeyEntry e;
        bool found = false;
        EXPECT_TRUE(lookup.first(e, found).ok());
        while (found) {
            out.push_back(e.record);
            EXPECT_TRUE(lookup.next(e.key, e, found).ok());
        }
        std::vector<std::uint32_t> back;
        EXPECT_TRUE(lookup.last(e, found).ok());
        while (found) {
            back.insert(back.begin(), e.record);
            EXPECT_TRUE(lookup.previous(e.key, e, found).ok());
        }
        EXPECT_EQ(out, back);
        return out;
    }

    CounterData counter(std::uint8_t k) {
        CounterData c;
        bool found = false;
        EXPECT_TRUE(read_key_counter(*pager_, kTable, k, c, found).ok());
        EXPECT_TRUE(found);
        return c;
    }

    // Every record of the file, in order.
    std::vector<std::string> dump() {
        std::vector<std::string> out;
        Cursor at;
        bool found = false;
        EXPECT_TRUE(pager_->first(at, found).ok());
        while (found) {
            out.emplace_back(at.record_view());
            EXPECT_TRUE(pager_->next(at, found).ok());
        }
        return out;
    }

    platform::MemoryFileSystem fs_;
    std::unique_ptr<Pager> pager_;
    TableLayout layout_ = people();
    KeyEncoder encoder_{layout_, program_collation()};
};

TEST_F(KeysTest, AddChangeDeleteKeepEntriesAndCounts) {
    KeyUpkeep upkeep(*pager_, kTable, encoder_);
    const std::string petrov10 = row("Петров", 5), petrov11 = row("петров", 3),
                      nameless12 = row("", 7), anna13 = row("Анна", 1);
    ASSERT_TRUE(upkeep.keep_current(10, nullptr, &petrov10).ok());
    ASSERT_TRUE(upkeep.keep_current(11, nullptr, &petrov11).ok());
    ASSERT_TRUE(upkeep.keep_current(12, nullptr, &nameless12).ok());
    ASSERT_TRUE(upkeep.keep_current(13, nullptr, &anna13).ok());

    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{13, 10, 11}));  // equal names by R
    EXPECT_EQ(counter(0).count, 3u);                               // the nameless row has none
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{13, 11, 10, 12}));
    EXPECT_EQ(counter(1).count, 4u);
    EXPECT_EQ(walk(2), std::vector<std::uint32_t>{});  // index: not kept, missing from 10
    EXPECT_EQ(counter(2).count, 0u);
    EXPECT_EQ(counter(2).second, 10u);

    // Changed away and back: the duplicates come back in the order they were added.
    const std::string x10 = row("X", 5);
    ASSERT_TRUE(upkeep.keep_current(10, &petrov10, &x10).ok());
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{10, 13, 11}));
    ASSERT_TRUE(upkeep.keep_current(10, &x10, &petrov10).ok());
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{13, 10, 11}));

    // A change that keeps every key value (case aside) writes nothing.
    ASSERT_TRUE(pager_->commit().ok());
    ASSERT_FALSE(pager_->has_changes());
    const std::string petrov10_caps = row("ПЕТРОВ", 5);
    ASSERT_TRUE(upkeep.keep_current(10, &petrov10, &petrov10_caps).ok());
    EXPECT_FALSE(pager_->has_changes());

    // A row that becomes null leaves the key; delete removes every entry.
    const std::string blank11 = row("", 3);
    ASSERT_TRUE(upkeep.keep_current(11, &petrov11, &blank11).ok());
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{13, 10}));
    ASSERT_TRUE(upkeep.keep_current(13, &anna13, nullptr).ok());
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{10}));
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{11, 10, 12}));
    EXPECT_EQ(counter(0).count, 1u);
    EXPECT_EQ(counter(1).count, 3u);
}

TEST_F(KeysTest, DuplicateValueOfUniqueKeyFailsAndLeavesEveryKeyAsItWas) {
    KeyUpkeep upkeep(*pager_, kTable, encoder_);
    const std::string a = row("Анна", 1), b = row("Борис", 2);
    ASSERT_TRUE(upkeep.keep_current(10, nullptr, &a).ok());
    ASSERT_TRUE(upkeep.keep_current(11, nullptr, &b).ok());
    const std::vector<std::string> before = dump();

    // Key 0 (names) is handled before key 1 refuses the number: it must be put back.
    const std::string b_as_1 = row("Вера", 1);
    EXPECT_EQ(upkeep.keep_current(11, &b, &b_as_1).code, Error::DuplicateKey);
    EXPECT_EQ(dump(), before);
    const std::string new_1 = row("Галина", 1);
    EXPECT_EQ(upkeep.keep_current(12, nullptr, &new_1).code, Error::DuplicateKey);
    EXPECT_EQ(dump(), before);

    // Nulls are left out of the unique key, so any number of rows may have number 0.
    const std::string z1 = row("Зоя", 0), z2 = row("Зоя", 0);
    ASSERT_TRUE(upkeep.keep_current(13, nullptr, &z1).ok());
    ASSERT_TRUE(upkeep.keep_current(14, nullptr, &z2).ok());
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{10, 11}));
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{10, 11, 13, 14}));
}

TEST_F(KeysTest, DeferredKeysOnlyLowerTheirMissingFromNumber) {
    KeyUpkeep upkeep(*pager_, kTable, encoder_);
    const std::string a = row("Анна", 1), b = row("Борис", 2), c = row("Вера", 3);
    // Appends without key upkeep: no entries, key 0 incomplete from the first appended row.
    ASSERT_TRUE(upkeep.keep_current(20, nullptr, &a, true).ok());
    ASSERT_TRUE(upkeep.keep_current(21, nullptr, &b, true).ok());
    EXPECT_EQ(walk(0), std::vector<std::uint32_t>{});
    EXPECT_EQ(counter(0).second, 20u);
    EXPECT_EQ(counter(2).second, 20u);
    // An ordinary add keeps the ordinary keys again; the index stays incomplete from 20.
    ASSERT_TRUE(upkeep.keep_current(22, nullptr, &c).ok());
    EXPECT_EQ(walk(0), std::vector<std::uint32_t>{22});
    EXPECT_EQ(counter(2).second, 20u);
    // A change of an older row lowers the index's missing-from number to it.
    const std::string old5 = row("Дарья", 9), new5 = row("Ева", 9);
    ASSERT_TRUE(upkeep.keep_current(5, &old5, &new5).ok());
    EXPECT_EQ(counter(2).second, 5u);
    EXPECT_EQ(counter(2).count, 0u);
}

TEST_F(KeysTest, LookupsPositionsAndDuplicateTest) {
    KeyUpkeep upkeep(*pager_, kTable, encoder_);
    const std::string rows[] = {row("Петров", 50), row("Анна", 10), row("петров", 30),
                                row("Ёлкин", 20), row("Яков", 40)};
    for (std::uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(upkeep.keep_current(10 + i, nullptr, &rows[i]).ok());
    // CP866 weights: а < п < я < ё.
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{11, 10, 12, 14, 13}));

    KeyLookup names(*pager_, kTable, encoder_, 0);
    KeyLookup numbers(*pager_, kTable, encoder_, 1);
    KeyEntry e;
    bool found = false;

    // Value lookups ignore case, Ё included.
    ASSERT_TRUE(names.find_by_value(row("ПЕТРОВ", 0), e, found).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(e.record, 10u);
    ASSERT_TRUE(names.find_by_value(row("ёЛКИН", 0), e, found).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(e.record, 13u);
    ASSERT_TRUE(names.find_by_value(row("Петрова", 0), e, found).ok());
    EXPECT_FALSE(found);
    ASSERT_TRUE(numbers.find_by_value(row("", 30), e, found).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(e.record, 12u);

    struct Case {
        const char* name;
        KeyLookup* lookup;
        std::string value;
        bool forward;
        bool found;
        std::uint32_t record;
    };
    const Case cases[] = {
        {"duplicates forward: the first of the value", &names, row("петров", 0), true, true, 10},
        {"duplicates backward: the last of the value", &names, row("петров", 0), false, true, 12},
        {"between values forward", &names, row("Б", 0), true, true, 10},
        {"between values backward", &names, row("Б", 0), false, true, 11},
        {"before the first, backward", &names, row("A", 0), false, false, 0},
        {"after the last, forward", &names, row("ёё", 0), true, false, 0},
        {"unique exact forward", &numbers, row("", 30), true, true, 12},
        {"unique exact backward", &numbers, row("", 30), false, true, 12},
        {"unique missing forward", &numbers, row("", 35), true, true, 14},
        {"unique missing backward", &numbers, row("", 35), false, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.lookup->position(c.value, c.forward, e, found).ok());
        EXPECT_EQ(found, c.found);
        if (found) {
            EXPECT_EQ(e.record, c.record);
        }
    }

    // Position strings lead back to the same entry.
    for (std::uint32_t i = 0; i < 5; ++i) {
        for (KeyLookup* lookup : {&names, &numbers}) {
            std::string pos = encoder_.position(lookup->key(), rows[i], 10 + i);
            for (bool forward : {true, false}) {
                ASSERT_TRUE(lookup->position_at(pos, forward, e, found).ok());
                EXPECT_TRUE(found);
                EXPECT_EQ(e.record, 10 + i);
            }
        }
    }

    // The duplicate test: a value of another row is a duplicate, the row's own is not.
    bool duplicate = false;
    std::uint8_t which = 0xFF;
    ASSERT_TRUE(
        find_duplicate(*pager_, kTable, encoder_, row("Новый", 40), 0, duplicate, which).ok());
    EXPECT_TRUE(duplicate);
    EXPECT_EQ(which, 1);
    ASSERT_TRUE(
        find_duplicate(*pager_, kTable, encoder_, row("Яков", 40), 14, duplicate, which).ok());
    EXPECT_FALSE(duplicate);
    ASSERT_TRUE(
        find_duplicate(*pager_, kTable, encoder_, row("Петров", 0), 0, duplicate, which).ok());
    EXPECT_FALSE(duplicate);  // names allow duplicates, number 0 is null

    std::uint32_t entries = 0, missing = 0;
    ASSERT_TRUE(names.count(entries, missing).ok());
    EXPECT_EQ(entries, 5u);
    EXPECT_EQ(missing, 0u);
}

}  // namespace
}  // namespace fb::tps
