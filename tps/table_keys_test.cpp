/*
 * Checks that key upkeep, once installed on a table, keeps both of its keys in step with every
 * add, change and remove. The fixture first sets a program collation whose case table includes
 * Cyrillic letters, so the table's collation record captures it. It then opens an in-memory file,
 * begins an access that TearDown ends, creates the table and installs the hook. walk lists one
 * key's record numbers in key order, and dump lists every record in the file, so a refused store
 * can be shown to have written nothing.
 */
#include "tps/table_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/memory_file.h"
#include "tps/collation.h"
#include "tps/key_lookup.h"
#include "tps/table_catalog.h"

namespace fb::tps {
namespace {

// STRING(8) NAME, LONG NUM; key 0 unique on NUM, key 1 names (duplicates, case ignored,
// nulls left out).
TableLayout people() {
    // Each record is 12 bytes: the name at offset 0 for 8 bytes, then the number at offset 8 for 4
    // bytes.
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
    // A component names its field by its index in l.fields: 1 here is NUM, and 0 below is NAME.
    by_num.components = {{1, false}};
    KeyDecl by_name;
    by_name.label = "P:KEYNAME";
    by_name.attributes = key_attr::kDuplicates | key_attr::kIgnoreCase | key_attr::kExcludeNulls;
    by_name.components = {{0, false}};
    l.keys = {by_num, by_name};
    // create_table takes the collation record's OEM attribute from this flag.
    l.oem = true;
    return l;
}

// Builds a 12-byte row image: the name is converted to the ANSI code page, then padded with spaces
// or cut to 8 bytes, and the number's 4 bytes follow in host byte order.
std::string row(const char* name_utf8, std::int32_t num) {
    std::string r = platform::utf8_to_ansi(name_utf8);
    r.resize(8, ' ');
    r.append(reinterpret_cast<const char*>(&num), 4);
    return r;
}

class TableKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The collation settings are saved here and restored in TearDown, so the changes made here
        // and in the test do not outlive this test.
        saved_ = current_collation();
        CollationTables program = CollationTables::defaults();
        program.apply_case_table(
            platform::utf8_to_ansi("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ,"
                                   "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщьыъэюя"));
        // This must happen before create_table, so that the table's collation record is taken from
        // this case table.
        set_current_collation(program);
        ASSERT_TRUE(Pager::open(fs_, "/people.tps", platform::Access::ReadWrite,
                                platform::Share::DenyNone, true, pager_)
                        .ok());
        // create_table does not commit and must run inside the pager's access, which stays open
        // until TearDown.
        ASSERT_TRUE(pager_->begin_access().ok());
        ASSERT_TRUE(create_table(*pager_, "PEOPLE", layout_, table_).ok());
        install_key_upkeep(*table_);
        // A second encoder, built from the same layout and collation, is used by walk and the
        // lookups to read the keys back.
        encoder_ = std::make_unique<KeyEncoder>(table_->layout(), table_->collation());
    }
    void TearDown() override {
        // The access is ended only if it is still active, because a SetUp that failed may have
        // left no pager.
        if (pager_ && pager_->active()) {
            EXPECT_TRUE(pager_->end_access().ok());
        }
        set_current_collation(saved_);
    }

    // Starts at key k's first entry and steps with each entry's own key, collecting record numbers
    // until no entry follows.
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

    // Lists every record of the file in the pager's order: table-name, definition, counter,
    // collation, row and key records alike. Comparing two dumps whole shows whether a refused
    // store touched anything.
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

    CollationTables saved_;
    platform::MemoryFileSystem fs_;
    std::unique_ptr<Pager> pager_;
    TableLayout layout_ = people();
    std::unique_ptr<Table> table_;
    std::unique_ptr<KeyEncoder> encoder_;
};

TEST_F(TableKeysTest, RowOperationsKeepEveryKey) {
    std::uint32_t ivan = 0, yolkin = 0, blank = 0;
    ASSERT_TRUE(table_->add(row("Иванов", 3), ivan).ok());
    ASSERT_TRUE(table_->add(row("ЁЛКИН", 1), yolkin).ok());
    ASSERT_TRUE(table_->add(row("", 2), blank).ok());
    // Key 0 orders rows by NUM: ЁЛКИН (1), the blank row (2), Иванов (3).
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{yolkin, blank, ivan}));
    // The blank row has no entry because key 1 excludes nulls; in this collation Иванов sorts
    // before ЁЛКИН.
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{ivan, yolkin}));

    // The table's own collation record (taken at creation) folds Ё, whatever the program's
    // settings are now.
    set_current_collation(CollationTables::defaults());
    // This lookup uses encoder_, which was built from the table's collation record, so resetting
    // the program's settings does not change how the probe is folded.
    KeyLookup names(*pager_, table_->number(), *encoder_, 1);
    KeyEntry e;
    bool found = false;
    // The lower-case probe finds the upper-case row because key 1 ignores case.
    ASSERT_TRUE(names.find_by_value(row("ёлкин", 0), e, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(e.record, yolkin);

    // A duplicate number is refused: neither the row nor any key changes.
    const std::vector<std::string> before = dump();
    // Number 3 already belongs to Иванов under unique key 0. The whole change is refused, so even
    // the new name Анна is not stored.
    EXPECT_EQ(table_->change(blank, row("Анна", 3)).code, Error::DuplicateKey);
    EXPECT_EQ(dump(), before);
    std::uint32_t refused = 0;
    // This add clashes with ЁЛКИН's number 1; the refused add leaves key 0 and the row count of 3
    // as they were.
    EXPECT_EQ(table_->add(row("Борис", 1), refused).code, Error::DuplicateKey);
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{yolkin, blank, ivan}));
    std::uint32_t rows = 0;
    ASSERT_TRUE(table_->row_count(rows).ok());
    EXPECT_EQ(rows, 3u);

    // With number 4 the change goes through. The row moves to the end of key 0 and, now named
    // Анна, gains an entry at the front of key 1.
    ASSERT_TRUE(table_->change(blank, row("Анна", 4)).ok());
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{yolkin, ivan, blank}));
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{blank, ivan, yolkin}));
    // Removing Иванов takes its entries out of both keys.
    ASSERT_TRUE(table_->remove(ivan).ok());
    EXPECT_EQ(walk(0), (std::vector<std::uint32_t>{yolkin, blank}));
    EXPECT_EQ(walk(1), (std::vector<std::uint32_t>{blank, yolkin}));
    std::uint32_t entries = 0, missing = 0;
    // The names lookup, made before these changes, still counts the entries as they stand now:
    // two.
    ASSERT_TRUE(names.count(entries, missing).ok());
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(missing, 0u);
}

}  // namespace
}  // namespace fb::tps
