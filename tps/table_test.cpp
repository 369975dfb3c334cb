/*
 * Exercises tables stored inside one pager-managed file, kept in an in-memory file system. The
 * tests create and open tables by name, check their name, definition, counter and collation
 * records, and add, change, remove, read and walk rows. The fixture opens /books.tps and begins
 * access in SetUp; reopen ends access and closes before opening again, so tests can check that
 * committed records survive. Tests install keep_keys and store_memos hooks to watch or veto what a
 * row operation passes on. Several tests read the raw records directly through the pager.
 */
#include "tps/table.h"
#include "tps/test_layouts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/memory_file.h"
#include "tps/collation.h"
#include "tps/definition.h"
#include "tps/key_encoder.h"
#include "tps/key_upkeep.h"
#include "tps/table_catalog.h"

namespace fb::tps {
namespace {

using testing::field;
// The people layout, its text in the OEM code page or not.
TableLayout people(bool oem) {
    TableLayout l = testing::people();
    l.oem = oem;
    return l;
}

// Builds a 12-byte row image: the number's 4 bytes copied in host byte order, then the name at
// offset 4, cut to 8 characters, with the remaining bytes left as spaces. row(7, "ab") is the
// number's bytes, "ab" and six spaces.
std::string row(std::int32_t num, std::string_view name) {
    std::string r(12, ' ');
    std::memcpy(r.data(), &num, 4);
    r.replace(4, std::min<std::size_t>(name.size(), 8), name.substr(0, 8));
    return r;
}

class TableTest : public ::testing::Test {
  protected:
    void SetUp() override { open_pager(); }
    // Access is ended only while still active, since a test may end with reopen having already
    // ended and begun it again.
    void TearDown() override {
        if (pager_ && pager_->active()) {
            EXPECT_TRUE(pager_->end_access().ok());
        }
    }

    void open_pager() {
        ASSERT_TRUE(Pager::open(fs_, "/books.tps", platform::Access::ReadWrite,
                                platform::Share::DenyNone, true, pager_)
                        .ok());
        ASSERT_TRUE(pager_->begin_access().ok());
    }
    // Commits, closes and opens the file again.
    void reopen() {
        // Ending access before close is what commits the work, so the reopened pager sees exactly
        // what was stored.
        ASSERT_TRUE(pager_->end_access().ok());
        ASSERT_TRUE(pager_->close().ok());
        pager_.reset();
        open_pager();
    }
    bool has_record(const std::string& key) {
        Cursor at;
        bool found = false;
        EXPECT_TRUE(pager_->find_exact(key, at, found).ok());
        return found;
    }
    // A missing record yields an empty string, so callers compare against non-empty expected data.
    std::string data_of(const std::string& key) {
        Cursor at;
        bool found = false;
        EXPECT_TRUE(pager_->find_exact(key, at, found).ok());
        return found ? std::string(at.data_view()) : std::string();
    }
    // On failure the returned pointer stays empty and the status code and text are printed;
    // callers that go on to use it assert first.
    std::unique_ptr<Table> create(std::string_view name, const TableLayout& l) {
        std::unique_ptr<Table> t;
        const Status s = create_table(*pager_, name, l, t);
        EXPECT_TRUE(s.ok()) << int(s.code) << " " << s.extended_text;
        return t;
    }

    platform::MemoryFileSystem fs_;
    std::unique_ptr<Pager> pager_;
};

TEST_F(TableTest, CreatingATableWritesItsRecords) {
    const TableLayout l = people(true);
    // The lower-case name is stored and reported in upper case.
    auto t = create("sec.tps", l);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name(), "SEC.TPS");
    const std::uint32_t n = t->number();
    // The table-name record maps the name to the table's number; every other record below is keyed
    // by that number.
    EXPECT_EQ(data_of(table_name_key("SEC.TPS")), table_name_data(n));

    std::string stream;
    ASSERT_TRUE(definition_stream(l, stream).ok());
    EXPECT_EQ(data_of(definition_key(n, 0)), stream);
    // The whole definition fits in record 0, so no record 1 exists.
    EXPECT_FALSE(has_record(definition_key(n, 1)));

    const std::string zeros(8, '\0');
    // One rows counter plus one counter per key. The layout has two keys, so counters 0 and 1
    // exist and counter 2 does not; each starts as eight zero bytes.
    EXPECT_EQ(data_of(counter_key(n, kRowsCounter)), zeros);
    EXPECT_EQ(data_of(counter_key(n, 0)), zeros);
    EXPECT_EQ(data_of(counter_key(n, 1)), zeros);
    EXPECT_FALSE(has_record(counter_key(n, 2)));

    CollationRecord expected;
    expected.oem = true;
    // The collation record captures the OEM flag and the collation tables in effect when the table
    // was created.
    expected.tables = current_collation();
    const auto bytes = expected.encode();
    EXPECT_EQ(data_of(collation_key(n)),
              std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

    // The table survives a commit and reopening, with its own layout.
    reopen();
    std::unique_ptr<Table> opened;
    // Opening matches the name regardless of case and, given the creating layout, takes the
    // table's OEM setting from its stored collation record.
    ASSERT_TRUE(open_table(*pager_, "Sec.Tps", {&l, true, false}, opened).ok());
    EXPECT_EQ(opened->number(), n);
    EXPECT_TRUE(opened->oem());
    EXPECT_TRUE(opened->has_collation_record());
    std::unique_ptr<Table> loaded;
    // Empty open options load the layout from the stored definition record, which restores both
    // fields, both keys and the OEM flag.
    ASSERT_TRUE(open_table(*pager_, "SEC.TPS", {}, loaded).ok());
    EXPECT_EQ(loaded->layout().fields.size(), 2u);
    EXPECT_EQ(loaded->layout().keys.size(), 2u);
    EXPECT_TRUE(loaded->layout().oem);
}

TEST_F(TableTest, OpeningFailures) {
    const TableLayout l = people(false);
    create("A", l);

    std::unique_ptr<Table> t;
    // An unknown name fails as FileNotFound, not as a table error.
    EXPECT_EQ(open_table(*pager_, "B", {&l}, t).code, Error::FileNotFound);
    TableLayout other = l;
    other.keys[1].attributes = 0;  // DUP -> not DUP
    const Status s = open_table(*pager_, "A", {&other}, t);
    EXPECT_EQ(s.code, Error::InvalidRecordDeclaration);
    // The extended text names the key counted from 1, so keys[1] is reported as KEY : 2.
    EXPECT_EQ(s.extended_text, "KEY : 2 : ATTRIBUTE : D00011");
    TableLayout invalid = l;
    invalid.fields[1].offset = 5;
    // A field at offset 5 is rejected as InvalidFieldType rather than as a declaration mismatch.
    EXPECT_EQ(open_table(*pager_, "A", {&invalid}, t).code, Error::InvalidFieldType);
}

TEST_F(TableTest, TablesOfOneFileAndRecreatingOne) {
    const TableLayout l = people(false);
    auto a = create("JOP.TPS", l);
    auto b = create("SBY.TPS", l);
    create("FBD.TPS", l);
    EXPECT_NE(a->number(), b->number());
    std::uint32_t r = 0;
    ASSERT_TRUE(a->add(row(1, "one"), r).ok());
    ASSERT_TRUE(b->add(row(2, "two"), r).ok());
    const std::uint32_t b_row = r;

    std::vector<std::string> names;
    ASSERT_TRUE(list_tables(*pager_, names).ok());
    // Listing comes out in name order, not creation order: JOP, SBY and FBD were created in that
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"FBD.TPS", "JOP.TPS", "SBY.TPS"}));

    // Creating SBY again replaces it; JOP keeps its row.
    const std::uint32_t old = b->number();
    // Creating an existing name, here written in lower case, drops the old table and its records.
    // A fresh number is assigned, and the list still holds three names.
    auto b2 = create("sby.tps", l);
    // The new table's number is expected to exceed the row number b got, which holds only if
    // numbers keep rising across tables and rows.
    EXPECT_GT(b2->number(), b_row) << "numbers are never reused";
    // The old table's row, rows counter and definition record are all gone; the other table's row
    // is untouched.
    EXPECT_FALSE(has_record(row_key(old, b_row)));
    EXPECT_FALSE(has_record(counter_key(old, kRowsCounter)));
    EXPECT_FALSE(has_record(definition_key(old, 0)));
    std::uint32_t count = 99;
    ASSERT_TRUE(b2->row_count(count).ok());
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(a->row_count(count).ok());
    EXPECT_EQ(count, 1u);
    ASSERT_TRUE(list_tables(*pager_, names).ok());
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(TableTest, RowsAreAddedChangedDeletedAndWalked) {
    auto t = create("UNNAMED", people(false));
    std::vector<std::uint32_t> numbers;
    for (int i = 1; i <= 3; ++i) {
        std::uint32_t r = 0;
        ASSERT_TRUE(t->add(row(i, "n" + std::to_string(i)), r).ok());
        numbers.push_back(r);
    }
    EXPECT_LT(numbers[0], numbers[1]);
    EXPECT_LT(numbers[1], numbers[2]);
    // Removing the last row and adding again still yields a higher number, so row numbers only
    // rise.
    ASSERT_TRUE(t->remove(numbers[2]).ok());
    std::uint32_t r = 0;
    ASSERT_TRUE(t->add(row(4, "n4"), r).ok());
    EXPECT_GT(r, numbers[2]) << "a deleted row's number is not reused";
    numbers[2] = r;
    ASSERT_TRUE(t->change(numbers[0], row(10, "ten")).ok());

    std::uint32_t count = 0;
    ASSERT_TRUE(t->row_count(count).ok());
    EXPECT_EQ(count, 3u);

    std::string image;
    ASSERT_TRUE(t->read(numbers[0], image).ok());
    EXPECT_EQ(image, row(10, "ten"));

    reopen();
    std::unique_ptr<Table> t2;
    ASSERT_TRUE(open_table(*pager_, "UNNAMED", {}, t2).ok());
    std::vector<std::uint32_t> seen;
    std::vector<std::string> images;
    bool found = true;
    // next takes the previous row number and writes the following one into the same variable;
    // starting from 0 yields the first row, and found turns false after the last.
    for (std::uint32_t at = 0;;) {
        ASSERT_TRUE(t2->next(at, at, image, found).ok());
        if (!found) break;
        seen.push_back(at);
        images.push_back(image);
    }
    // The walk order is row-number order, which includes the number given to the row added after
    // the removal.
    EXPECT_EQ(seen, numbers);
    EXPECT_EQ(images, (std::vector<std::string>{row(10, "ten"), row(2, "n2"), row(4, "n4")}));
    seen.clear();
    // previous, started from kAfterLastRecord, walks the same rows in reverse order.
    for (std::uint32_t at = Table::kAfterLastRecord;;) {
        ASSERT_TRUE(t2->previous(at, at, image, found).ok());
        if (!found) break;
        seen.push_back(at);
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{numbers[2], numbers[1], numbers[0]}));
}

TEST_F(TableTest, MissingRowsAreErrors33And35) {
    auto t = create("T", people(false));
    std::uint32_t r = 0;
    ASSERT_TRUE(t->add(row(1, "x"), r).ok());
    ASSERT_TRUE(t->remove(r).ok());
    std::string image;
    // A missing row is RecordNotFound for read but RecordNotAvailable for change and remove; a
    // second remove fails the same way.
    EXPECT_EQ(t->read(r, image).code, Error::RecordNotFound);
    EXPECT_EQ(t->change(r, row(1, "y")).code, Error::RecordNotAvailable);
    EXPECT_EQ(t->remove(r).code, Error::RecordNotAvailable);
    std::uint32_t count = 9;
    ASSERT_TRUE(t->row_count(count).ok());
    // An add followed by a remove brings the rows counter back to zero.
    EXPECT_EQ(count, 0u);
}

TEST_F(TableTest, MissingRowsCounterRefusesAddWithError5) {
    auto t = create("T", people(false));
    // Erasing the rows counter directly makes the table unable to number a new row.
    ASSERT_TRUE(pager_->erase(counter_key(t->number(), kRowsCounter)).ok());
    int hook_calls = 0;
    t->hooks().keep_keys = [&](std::uint32_t, const std::string*, const std::string*) {
        ++hook_calls;
        return Status::success();
    };
    std::uint32_t r = 0;
    // The add is refused as AccessDenied before the keep_keys hook runs.
    EXPECT_EQ(t->add(row(1, "x"), r).code, Error::AccessDenied);
    EXPECT_EQ(hook_calls, 0) << "keys were touched before the add was refused";
    Cursor at;
    bool found = true;
    // Seeks to the first record at or after this table's row prefix. The add stored nothing when
    // that finds no record or one outside the prefix.
    ASSERT_TRUE(pager_->find_after(kind_prefix(t->number(), record_kind::kRow), at, found).ok());
    EXPECT_FALSE(found && at.key_view().starts_with(kind_prefix(t->number(), record_kind::kRow)));
}

TEST_F(TableTest, OemTablesStoreTextInCp866) {
    const std::string ansi = "\xCF\xE5\xF2\xF0";  // "Петр" in Windows-1251
    const std::string oem = "\x8F\xA5\xE2\xE0";   // the same in CP866
    auto t = create("OEM", people(true));
    auto plain = create("PLAIN", people(false));
    std::uint32_t r1 = 0, r2 = 0;
    ASSERT_TRUE(t->add(row(7, ansi), r1).ok());
    ASSERT_TRUE(plain->add(row(7, ansi), r2).ok());
    // An OEM table stores the converted bytes; a plain table stores the image exactly as given.
    EXPECT_EQ(data_of(row_key(t->number(), r1)), row(7, oem));
    EXPECT_EQ(data_of(row_key(plain->number(), r2)), row(7, ansi));
    std::string image;
    ASSERT_TRUE(t->read(r1, image).ok());
    // Reading converts back, so callers of an OEM table see the same bytes they added.
    EXPECT_EQ(image, row(7, ansi));
    ASSERT_TRUE(t->change(r1, row(8, ansi + "a")).ok());
    // The ASCII "a" passes through conversion unchanged.
    EXPECT_EQ(data_of(row_key(t->number(), r1)), row(8, oem + "a"));
}

// A change given the stored record its caller read (change_read) decides,
// keeps keys and stores exactly as a change that reads it itself, OEM
// conversion and a stored record of another length included.
TEST_F(TableTest, ChangeOfAReadRowActsAsAPlainChange) {
    const std::string ansi = "\xCF\xE5\xF2\xF0";  // "Петр" in Windows-1251
    struct Case {
        const char* name;
        bool oem;
        std::string stored_as;  // what the row record holds before ("" = the added row)
        std::string with;
    };
    const std::string added = row(1, ansi);
    // The last two cases overwrite the stored row with a record of another length. One stores the
    // first 8 bytes of the added row, paired with a 12-byte image padded with spaces. The other
    // stores 16 bytes, paired with the 12-byte added image.
    const Case cases[] = {
        {"unchanged", false, "", added},
        {"unchanged, OEM", true, "", added},
        {"changed", false, "", row(2, "b")},
        {"changed, OEM", true, "", row(2, ansi + "x")},
        {"stored short, same image", false, added.substr(0, 8), added.substr(0, 8) + "    "},
        {"stored long, same image", true, added + "tail", added},
    };
    for (const Case& c : cases) {
        struct Seen {
            std::string old_image, new_image;
        };
        std::string stored_after[2];
        std::vector<Seen> seen[2];
        bool changed[2] = {};
        // Way 0 uses change and way 1 uses read_stored plus change_read. Each way gets its own
        // freshly created table, so the two runs share nothing but the case.
        for (int way = 0; way < 2; ++way) {
            auto t = create(std::string(c.name) + (way == 0 ? "/plain" : "/read"), people(c.oem));
            t->hooks().keep_keys = [&](std::uint32_t, const std::string* o, const std::string* n) {
                seen[way].push_back({o ? *o : "-", n ? *n : "-"});
                return Status::success();
            };
            std::uint32_t r = 0;
            ASSERT_TRUE(t->add(added, r).ok());
            const std::string key = row_key(t->number(), r);
            if (!c.stored_as.empty()) {
                // store takes the key and data joined, plus the key's length, and replaces the row
                // record's data in place.
                ASSERT_TRUE(pager_->store(key + c.stored_as, key.size()).ok());
            }
            // The hook calls from the add and the add's writes are cleared, so seen and
            // has_changes reflect only the change.
            seen[way].clear();
            ASSERT_TRUE(pager_->commit().ok());
            if (way == 0) {
                ASSERT_TRUE(t->change(r, c.with).ok()) << c.name;
            } else {
                std::string stored;
                bool found = false;
                ASSERT_TRUE(t->read_stored(r, stored, found).ok());
                ASSERT_TRUE(found);
                // from_stored turns the raw stored record into the image a read would return,
                // including the OEM conversion back.
                ASSERT_TRUE(t->change_read(r, c.with, stored, t->from_stored(stored)).ok())
                    << c.name;
            }
            changed[way] = pager_->has_changes();
            stored_after[way] = data_of(key);
        }
        EXPECT_EQ(stored_after[1], stored_after[0]) << c.name;
        EXPECT_EQ(changed[1], changed[0]) << c.name;
        ASSERT_EQ(seen[1].size(), seen[0].size()) << c.name;
        for (std::size_t i = 0; i < seen[0].size(); ++i) {
            EXPECT_EQ(seen[1][i].old_image, seen[0][i].old_image) << c.name;
            EXPECT_EQ(seen[1][i].new_image, seen[0][i].new_image) << c.name;
        }
        // The plain change's own outcome, so that both agreeing means something.
        const bool same = c.stored_as.empty() && c.with == added;
        EXPECT_EQ(changed[0], !same) << c.name;
        EXPECT_EQ(seen[0].size(), same ? 0u : 1u) << c.name;
    }
}

TEST_F(TableTest, HooksKeepKeysBeforeAndMemosAfterTheRow) {
    auto t = create("T", people(false));
    struct Call {
        std::uint32_t record;
        std::string old_image, new_image;
    };
    std::vector<Call> calls;
    Status verdict;
    // The hook records each call, writing "-" for a null image, and returns verdict, which later
    // steps switch to force a refusal.
    t->hooks().keep_keys = [&](std::uint32_t r, const std::string* o, const std::string* n) {
        calls.push_back({r, o ? *o : "-", n ? *n : "-"});
        return verdict;
    };
    std::vector<std::pair<std::uint32_t, bool>> memo_calls;
    t->hooks().store_memos = [&](std::uint32_t r, bool is_new) {
        memo_calls.push_back({r, is_new});
        return Status::success();
    };

    std::uint32_t r = 0;
    ASSERT_TRUE(t->add(row(1, "a"), r).ok());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].record, r);
    EXPECT_EQ(calls[0].old_image, "-");
    EXPECT_EQ(calls[0].new_image, row(1, "a"));
    // store_memos runs after the row is stored, with is_new true for an add.
    EXPECT_EQ(memo_calls, (std::vector<std::pair<std::uint32_t, bool>>{{r, true}}));

    // An unchanged image writes nothing and keeps no keys.
    ASSERT_TRUE(pager_->commit().ok());
    ASSERT_FALSE(pager_->has_changes());
    ASSERT_TRUE(t->change(r, row(1, "a")).ok());
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(pager_->has_changes());

    // A key clash ends the change with the row as it was.
    verdict = Status::error(Error::DuplicateKey);
    // Because keep_keys runs before the row is written, its refusal leaves the stored row as it
    // was.
    EXPECT_EQ(t->change(r, row(2, "b")).code, Error::DuplicateKey);
    std::string image;
    ASSERT_TRUE(t->read(r, image).ok());
    EXPECT_EQ(image, row(1, "a"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].old_image, row(1, "a"));
    EXPECT_EQ(calls[1].new_image, row(2, "b"));
    // ... and an add with nothing stored.
    std::uint32_t r2 = 0;
    // A refused add stores nothing, so the rows counter stays at one.
    EXPECT_EQ(t->add(row(3, "c"), r2).code, Error::DuplicateKey);
    std::uint32_t count = 0;
    ASSERT_TRUE(t->row_count(count).ok());
    EXPECT_EQ(count, 1u);

    verdict = Status::success();
    ASSERT_TRUE(t->remove(r).ok());
    EXPECT_EQ(calls.back().old_image, row(1, "a"));
    // A remove passes the old image and a null new image.
    EXPECT_EQ(calls.back().new_image, "-");
}

TEST_F(TableTest, RowsWithTheEnginesKeyUpkeep) {
    auto t = create("T", people(false));
    const KeyEncoder encoder(t->layout(), t->collation());
    // KeyUpkeep maintains real key entries for this table, so duplicates are detected by the
    // stored key records rather than by a test verdict.
    KeyUpkeep upkeep(*pager_, t->number(), encoder);
    t->hooks().keep_keys = [&](std::uint32_t r, const std::string* o, const std::string* n) {
        return upkeep.keep_current(r, o, n);
    };
    std::uint32_t r1 = 0, r2 = 0, r3 = 0;
    ASSERT_TRUE(t->add(row(1, "a"), r1).ok());
    ASSERT_TRUE(t->add(row(2, "b"), r2).ok());
    // P:KEY is unique: a second row numbered 1 is refused and nothing is stored.
    EXPECT_EQ(t->add(row(1, "c"), r3).code, Error::DuplicateKey);
    EXPECT_EQ(t->change(r2, row(1, "b")).code, Error::DuplicateKey);
    std::string image;
    ASSERT_TRUE(t->read(r2, image).ok());
    EXPECT_EQ(image, row(2, "b"));
    std::uint32_t count = 0;
    ASSERT_TRUE(t->row_count(count).ok());
    EXPECT_EQ(count, 2u);

    ASSERT_TRUE(t->change(r2, row(3, "b")).ok());
    // A changed row moves its key 0 entry from the old value to the new one.
    EXPECT_TRUE(has_record(encoder.entry_key(t->number(), 0, row(3, "b"), r2)));
    EXPECT_FALSE(has_record(encoder.entry_key(t->number(), 0, row(2, "b"), r2)));
    ASSERT_TRUE(t->remove(r1).ok());
    EXPECT_FALSE(has_record(encoder.entry_key(t->number(), 0, row(1, "a"), r1)));
    EXPECT_FALSE(has_record(encoder.entry_key(t->number(), 1, row(1, "a"), r1)));
    CounterData entries;
    bool found = false;
    ASSERT_TRUE(t->read_counter(0, entries, found).ok());
    // Counter 0 tracks key 0's entries: two rows were added and r1 removed, leaving one.
    EXPECT_EQ(entries.count, 1u);
}

TEST_F(TableTest, DeletingARowRemovesItsMemoSegmentsOnly) {
    auto t = create("T", people(false));
    std::uint32_t r1 = 0, r2 = 0;
    ASSERT_TRUE(t->add(row(1, "a"), r1).ok());
    ASSERT_TRUE(t->add(row(2, "b"), r2).ok());
    const std::uint32_t n = t->number();
    for (std::uint32_t r : {r1, r2}) {
        for (std::uint8_t m = 0; m < 2; ++m) {
            for (std::uint16_t s = 0; s < 3; ++s) {
                const std::string key = memo_key(n, r, m, s);
                // Memo segments are inserted directly: two memos of three segments for each of two
                // rows.
                ASSERT_TRUE(pager_->insert(key + "segment", key.size()).ok());
            }
        }
    }
    // Removing r1 deletes exactly r1's segments, including every memo and segment number, and
    // leaves r2's in place.
    ASSERT_TRUE(t->remove(r1).ok());
    for (std::uint8_t m = 0; m < 2; ++m) {
        for (std::uint16_t s = 0; s < 3; ++s) {
            EXPECT_FALSE(has_record(memo_key(n, r1, m, s)));
            EXPECT_TRUE(has_record(memo_key(n, r2, m, s)));
        }
    }
}

TEST_F(TableTest, ATableWithoutCollationRecordFollowsTheCurrentSettings) {
    auto t = create("T", people(true));
    ASSERT_TRUE(pager_->erase(collation_key(t->number())).ok());
    const TableLayout plain = people(false);
    std::unique_ptr<Table> opened;
    // With the collation record gone, the table takes OEM from the layout passed in, not from how
    // it was created.
    ASSERT_TRUE(open_table(*pager_, "T", {&plain}, opened).ok());
    EXPECT_FALSE(opened->has_collation_record());
    EXPECT_FALSE(opened->oem()) << "the declaration's OEM attribute applies";
    const TableLayout oem = people(true);
    ASSERT_TRUE(open_table(*pager_, "T", {&oem}, opened).ok());
    EXPECT_TRUE(opened->oem());
    // The collation tables come from the current settings when no record fixes them.
    EXPECT_EQ(opened->collation().tables, current_collation());
}

}  // namespace
}  // namespace fb::tps
