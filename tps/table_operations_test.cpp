/*
 * Checks OpenTable's table operations against an in-memory file system. The tests cover a write or
 * page failure that leaves the table failed and refusing every call until it is closed, and remove
 * with and without the file's last table. They also cover the committed change count, key ranges
 * and reads by record number, a unique key built over clashing rows, and copy and rename between
 * files and within one. The fixture makes the folder /d. with_rows creates, opens and fills a
 * table of the shared layout, and count reopens a table to read its row count. Names of the form
 * file\!table put several tables in one physical file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/memory_file.h"
#include "tps/current_error.h"
#include "tps/key_lookup.h"
#include "tps/open_table.h"
#include "tps/test_layouts.h"

namespace fb::tps {
namespace {

using testing::field;
TableLayout people() {
    return testing::people_with_note();
}

// num lands in the buffer's first four bytes, which is where num_of_buffer reads it back.
void fill(OpenTable& t, std::int32_t num, std::string_view name) {
    testing::fill_person(t.buffer(), num, name);
}

int code(const Status& s) {
    return static_cast<int>(s.code);
}

// Reads the number field from the buffer's first four bytes in host byte order.
std::int32_t num_of_buffer(OpenTable& t) {
    std::int32_t n = 0;
    std::memcpy(&n, t.buffer().data(), 4);
    return n;
}

class TableOperationsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(fs_.make_directory("/d").ok()); }

    // Every OpenTable is declared with the same layout, so each open is checked against the stored
    // definition.
    std::unique_ptr<OpenTable> table() {
        auto t = std::make_unique<OpenTable>(fs_);
        t->declare(people());
        return t;
    }
    // Creates and opens a table holding rows 1..n named "n<i>".
    std::unique_ptr<OpenTable> with_rows(const std::string& name, int n) {
        auto t = table();
        EXPECT_EQ(code(t->create(name)), 0);
        EXPECT_EQ(code(t->open(name, 0x42)), 0);
        for (int i = 1; i <= n; ++i) {
            fill(*t, i, "n" + std::to_string(i));
            // The memo is set before each add, so row i carries the note "note i".
            t->memos()[0] = "note " + std::to_string(i);
            EXPECT_EQ(code(t->add()), 0);
        }
        return t;
    }
    std::uint32_t count(const std::string& name) {
        // Uses a fresh OpenTable, so the count comes from what the file holds rather than from the
        // caller's table.
        auto t = table();
        EXPECT_EQ(code(t->open(name)), 0);
        std::uint32_t n = 0;
        EXPECT_EQ(code(t->records(n)), 0);
        EXPECT_EQ(code(t->close()), 0);
        return n;
    }

    platform::MemoryFileSystem fs_;
};

TEST_F(TableOperationsTest, AFailedTableRefusesEveryOperationUntilClosed) {
    auto t = with_rows("/d/f", 3);
    // The next write to the file fails once: the commit of this add cannot
    // complete, and the table fails with the I/O error as its extended code.
    fs_.fail_write(1, false, EIO);
    fill(*t, 4, "n4");
    const Status failed = t->add();
    ASSERT_EQ(code(failed), 90);
    EXPECT_EQ(t->state(), OpenTable::State::Failed);
    EXPECT_EQ(current_error().code, 90);

    // Later writes would succeed again; the table still refuses everything.
    std::uint32_t n = 0;
    std::uint64_t size = 0;
    std::string value;
    std::string pos;
    bool flag = false;
    struct Case {
        const char* what;
        std::function<Status()> run;
    };
    // Each case runs a different operation. Every one must return 90 with the failure's extended
    // code and must also set the current error to 90.
    const std::vector<Case> cases = {
        {"add",
         [&] {
             fill(*t, 5, "n5");
             return t->add();
         }},
        {"append",
         [&] {
             fill(*t, 6, "n6");
             return t->append();
         }},
        {"put", [&] { return t->put(); }},
        {"delete", [&] { return t->erase(); }},
        {"get by key",
         [&] {
             fill(*t, 1, "");
             return t->get(0);
         }},
        {"get by record", [&] { return t->get_record(1); }},
        {"set", [&] { return t->set(); }},
        {"set key", [&] { return t->set_key(0); }},
        {"next", [&] { return t->next(); }},
        {"previous", [&] { return t->previous(); }},
        {"records", [&] { return t->records(n); }},
        {"key records", [&] { return t->records(std::uint8_t{1}, n); }},
        {"bytes", [&] { return t->bytes(size); }},
        {"build", [&] { return t->build(); }},
        {"build key", [&] { return t->build_key(1); }},
        {"pack", [&] { return t->pack(); }},
        {"empty", [&] { return t->empty(); }},
        {"lock", [&] { return t->lock(0); }},
        {"position", [&] { return t->position(pos); }},
        {"duplicate", [&] { return t->duplicate(flag); }},
        {"end of table", [&] { return t->end_of_table(flag); }},
    };
    for (const auto& c : cases) {
        const Status s = c.run();
        EXPECT_EQ(code(s), 90) << c.what;
        EXPECT_EQ(s.extended_code, failed.extended_code) << c.what;
        EXPECT_EQ(current_error().code, 90) << c.what;
    }
    // A failed table still reports its name.
    EXPECT_EQ(t->name(), "/d/f");

    // Close releases without committing: the failed add is not in the file,
    // and the table opens and works again.
    ASSERT_EQ(code(t->close()), 0);
    EXPECT_FALSE(t->is_open());
    EXPECT_EQ(code(t->next()), 37);
    EXPECT_EQ(count("/d/f"), 3u);
    ASSERT_EQ(code(t->open("/d/f")), 0);
    fill(*t, 4, "n4");
    EXPECT_EQ(code(t->add()), 0);
    ASSERT_EQ(code(t->close()), 0);
    EXPECT_EQ(count("/d/f"), 4u);
}

TEST_F(TableOperationsTest, ADamagedPageFailsTheTableWithItsCheck) {
    auto t = with_rows("/d/g", 3);
    ASSERT_EQ(code(t->close()), 0);
    ASSERT_EQ(code(t->open("/d/g", 0x42)), 0);
    // Another program's commit (a new change count) left every page with a
    // wrong record count.
    std::vector<std::uint8_t> image = fs_.contents("/d/g.TPS");
    ASSERT_GT(image.size(), 512u);
    int damaged = 0;
    // Steps 256 bytes at a time from offset 512. A block whose first four bytes equal its own
    // offset counts as a page, and one byte of it is raised by one.
    for (std::size_t at = 512; at + 16 <= image.size(); at += 256) {
        std::uint32_t address = 0;
        std::memcpy(&address, image.data() + at, 4);
        if (address != at) continue;
        image[at + 10] = static_cast<std::uint8_t>(image[at + 10] + 1);
        ++damaged;
    }
    ASSERT_GT(damaged, 0);
    image[0x18] = static_cast<std::uint8_t>(image[0x18] + 1);
    ASSERT_TRUE(fs_.set_contents("/d/g.TPS", image).ok());

    // The damage surfaces on the next read, which fails the table with a non-zero extended code.
    const Status failed = t->get_record(1);
    ASSERT_EQ(code(failed), 90);
    EXPECT_NE(failed.extended_code, 0);
    EXPECT_EQ(t->state(), OpenTable::State::Failed);
    for (int i = 0; i < 3; ++i) {
        const Status s = i == 0 ? t->set() : i == 1 ? t->next() : t->add();
        EXPECT_EQ(code(s), 90) << i;
        EXPECT_EQ(s.extended_code, failed.extended_code) << i;
    }
    // Close still succeeds on a failed table and leaves it closed.
    EXPECT_EQ(code(t->close()), 0);
    EXPECT_FALSE(t->is_open());
}

TEST_F(TableOperationsTest, RemoveDeletesTheFileOnlyWithItsLastTable) {
    // Both tables share /d/r.tps; the part after \! is the table's name.
    auto a = with_rows("/d/r.tps\\!A", 3);
    ASSERT_EQ(code(a->close()), 0);
    auto b = with_rows("/d/r.tps\\!B", 2);
    ASSERT_EQ(code(b->close()), 0);

    auto x = table();
    // x removes table A without ever having opened it.
    ASSERT_EQ(code(x->remove("/d/r.tps\\!A")), 0);
    EXPECT_TRUE(fs_.exists("/d/r.tps"));
    // Opening A now returns 2, the open_table error for a file that has no such table.
    EXPECT_EQ(code(x->open("/d/r.tps\\!A")), 2);
    ASSERT_EQ(code(b->open("/d/r.tps\\!B")), 0);
    std::uint32_t n = 0;
    ASSERT_EQ(code(b->records(n)), 0);
    EXPECT_EQ(n, 2u);
    fill(*b, 2, "");
    ASSERT_EQ(code(b->get(0)), 0);
    // substr(4) skips the number field; the name is padded with spaces to its field size.
    EXPECT_EQ(b->buffer().substr(4), "n2      ");
    EXPECT_EQ(b->memos()[0].substr(0, 6), "note 2");
    ASSERT_EQ(code(b->records(std::uint8_t{1}, n)), 0);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(code(b->close()), 0);

    // Removing a table that is not there changes nothing.
    EXPECT_EQ(code(x->remove("/d/r.tps\\!A")), 2);
    EXPECT_TRUE(fs_.exists("/d/r.tps"));

    // The last table takes the file with it; an open table is closed first.
    ASSERT_EQ(code(b->open("/d/r.tps\\!B")), 0);
    // b is open when remove is called. Remove closes it and, since B is the last table and b the
    // only user, deletes the file.
    ASSERT_EQ(code(b->remove("/d/r.tps\\!B")), 0);
    EXPECT_FALSE(b->is_open());
    EXPECT_FALSE(fs_.exists("/d/r.tps"));
}

// The key counter's missing-from number of key `key` of an open table.
std::uint32_t missing_from(OpenTable& t, std::uint8_t key) {
    PhysicalFile& file = *t.physical_file();
    std::lock_guard lock(file.mutex());
    EXPECT_TRUE(file.pager().begin_access().ok());
    CounterData counter;
    bool found = false;
    EXPECT_TRUE(read_key_counter(file.pager(), t.number(), key, counter, found).ok());
    EXPECT_TRUE(file.pager().end_access().ok());
    EXPECT_TRUE(found);
    return counter.second;
}

TEST_F(TableOperationsTest, TheChangeCountMovesOnlyWithCommitsThatChangedTheFile) {
    auto a = with_rows("/d/c.tps\\!A", 2);
    auto b = with_rows("/d/c.tps\\!B", 1);
    std::uint32_t before = 0, now = 0;
    ASSERT_EQ(code(a->change_count(before)), 0);
    EXPECT_GT(before, 0u);

    // Reads, and an add its unique key refuses, commit nothing.
    fill(*a, 2, "");
    ASSERT_EQ(code(a->get(0)), 0);
    ASSERT_EQ(code(a->set_key(1)), 0);
    ASSERT_EQ(code(a->next()), 0);
    fill(*a, 1, "again");
    // 40 comes from unique key 0, because number 1 already exists.
    ASSERT_EQ(code(a->add()), 40);
    ASSERT_EQ(code(a->change_count(now)), 0);
    EXPECT_EQ(now, before);

    // A row of another table of the file counts: the file changed.
    fill(*b, 7, "b7");
    ASSERT_EQ(code(b->add()), 0);
    ASSERT_EQ(code(a->change_count(now)), 0);
    EXPECT_GT(now, before);
    before = now;

    // So does another program's commit, seen through the file's header: a
    // pager of its own on the same file, with its own cache.
    std::unique_ptr<Pager> other;
    ASSERT_TRUE(Pager::open(fs_, "/d/c.tps", platform::Access::ReadWrite, platform::Share::DenyNone,
                            false, other)
                    .ok());
    ASSERT_TRUE(other->begin_access().ok());
    // A record inserted directly through the second pager, with no table involved; its commit at
    // end_access changes the file header that a sees.
    ASSERT_TRUE(other->insert(std::string("\xFF\xFF other program"), 2).ok());
    ASSERT_TRUE(other->end_access().ok());
    ASSERT_EQ(code(a->change_count(now)), 0);
    EXPECT_GT(now, before);
    ASSERT_TRUE(other->close().ok());
}

TEST_F(TableOperationsTest, KeyRecordsBetweenTwoValuesAndRowsReadByTheirNumbers) {
    auto t = with_rows("/d/k", 10);
    // Record numbers by row: row i was added i-th.
    std::vector<std::uint32_t> number(11, 0);
    ASSERT_EQ(code(t->set()), 0);
    for (int i = 1; i <= 10; ++i) {
        ASSERT_EQ(code(t->next()), 0);
        number[static_cast<std::size_t>(num_of_buffer(*t))] = t->current_record();
    }
    fill(*t, 7, "");
    ASSERT_EQ(code(t->get(0)), 0);
    ASSERT_EQ(code(t->erase()), 0);  // row 7 is gone
    // Builds a row image that carries only a name, used as a bound for key 1.
    const auto image = [](std::string_view name) {
        std::string r;
        testing::fill_person(r, 0, name);
        return r;
    };
    const auto rows_of = [&](const std::vector<std::uint32_t>& records) {
        std::vector<int> rows;
        for (std::uint32_t r : records)
            for (int i = 1; i <= 10; ++i)
                if (number[static_cast<std::size_t>(i)] == r) rows.push_back(i);
        return rows;
    };
    // The names' order: n1 n10 n2 n3 ... n9; a walk under way stays where it was.
    ASSERT_EQ(code(t->set_key(0)), 0);
    ASSERT_EQ(code(t->next()), 0);
    const std::string buffer = t->buffer();
    const std::uint32_t current = t->current_record();
    struct Case {
        const char *low, *high;
        std::vector<int> rows;
    } cases[] = {
        {"n2", "n5", {2, 3, 4}}, {"", "n2", {1, 10}},
        {"n8", "", {8, 9}},      {"", "", {1, 10, 2, 3, 4, 5, 6, 8, 9}},
        {"n5", "n5", {}},        {"n6", "n7z", {6}},  // row 7's entry went with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.low) + ".." + c.high);
        std::vector<std::uint32_t> records;
        ASSERT_EQ(code(t->key_records(1, *c.low ? image(c.low) : std::string(),
                                      *c.high ? image(c.high) : std::string(), records)),
                  0);
        EXPECT_EQ(rows_of(records), c.rows);
    }
    // Rows by number, in the order given; a number whose row has gone is passed over.
    const std::vector<std::uint32_t> wanted = {number[9], number[7], 0, number[2], number[5]};
    std::vector<std::string> names;
    ASSERT_EQ(code(t->read_records(wanted,
                                   [&](std::uint32_t r, const std::string& row) {
                                       names.push_back(row.substr(4, 2));
                                       EXPECT_EQ(
                                           r, number[static_cast<std::size_t>(row[4 + 1] - '0')]);
                                       return names.size() < 2;  // two are enough
                                   })),
              0);
    EXPECT_EQ(names, (std::vector<std::string>{"n9", "n2"}));
    // The buffer and the position saved before read_records are unchanged, so next moves from row
    // 1 to row 2 in key 0.
    EXPECT_EQ(t->buffer(), buffer);
    EXPECT_EQ(t->current_record(), current);
    ASSERT_EQ(code(t->next()), 0);  // the walk goes on from row 1
    EXPECT_EQ(num_of_buffer(*t), 2);
}

TEST_F(TableOperationsTest, BuildOfAUniqueKeyOverClashingRows) {
    auto t = table();
    ASSERT_EQ(code(t->create("/d/b")), 0);
    ASSERT_EQ(code(t->open("/d/b", 0x42)), 0);
    // Appended without key upkeep: numbers 1 and 2 appear twice.
    const std::vector<std::pair<int, std::string>> rows = {
        {1, "a"}, {2, "b"}, {1, "c"}, {3, "d"}, {2, "e"}};
    std::vector<std::uint32_t> recs;
    for (const auto& [n, name] : rows) {
        fill(*t, n, name);
        ASSERT_EQ(code(t->append()), 0);
        recs.push_back(t->current_record());
    }
    // The appends left key 0's missing-from number set, so the key is waiting for a build.
    ASSERT_NE(missing_from(*t, 0), 0u);

    // The build returns 40 because numbers 1 and 2 repeat, but it still enters the rest.
    EXPECT_EQ(code(t->build_key(0)), 40);
    EXPECT_EQ(current_error().code, 40);
    std::uint32_t n = 0;
    ASSERT_EQ(code(t->records(std::uint8_t{0}, n)), 0);
    // Three entries, one for each distinct number: 1, 2 and 3.
    EXPECT_EQ(n, 3u);
    // missing-from points at recs[2], the first row left out, which is number 1 again.
    EXPECT_EQ(missing_from(*t, 0), recs[2]);
    // The first row of each value got the entry.
    fill(*t, 1, "");
    ASSERT_EQ(code(t->get(0)), 0);
    EXPECT_EQ(t->current_record(), recs[0]);
    fill(*t, 2, "");
    ASSERT_EQ(code(t->get(0)), 0);
    EXPECT_EQ(t->current_record(), recs[1]);

    // Removing the clashes lets the next build complete the key.
    ASSERT_EQ(code(t->get_record(recs[2])), 0);
    // recs[2] is given number 7 and recs[4] is erased, so no number repeats any more.
    fill(*t, 7, "c");
    ASSERT_EQ(code(t->put()), 0);
    ASSERT_EQ(code(t->get_record(recs[4])), 0);
    ASSERT_EQ(code(t->erase()), 0);
    ASSERT_EQ(code(t->build_key(0)), 0);
    // The completed build sets missing-from back to 0.
    EXPECT_EQ(missing_from(*t, 0), 0u);
    ASSERT_EQ(code(t->records(std::uint8_t{0}, n)), 0);
    EXPECT_EQ(n, 4u);
    std::vector<std::pair<int, std::uint32_t>> walked;
    ASSERT_EQ(code(t->set_key(0)), 0);
    while (code(t->next()) == 0) {
        std::int32_t v = 0;
        std::memcpy(&v, t->buffer().data(), 4);
        walked.emplace_back(v, t->current_record());
    }
    // Key 0's order by number is 1, 2, 3, 7, with each row keeping its original record number.
    EXPECT_EQ(walked, (std::vector<std::pair<int, std::uint32_t>>{
                          {1, recs[0]}, {2, recs[1]}, {3, recs[3]}, {7, recs[2]}}));
}

// Rows of a table by record order: record number, number field, memo.
struct Row {
    std::uint32_t record;
    std::int32_t num;
    std::string note;
    bool operator==(const Row&) const = default;
};
// Walks in record order; each memo is cut to six characters, "note i".
std::vector<Row> rows_of(OpenTable& t) {
    std::vector<Row> out;
    EXPECT_EQ(code(t.set()), 0);
    while (code(t.next()) == 0) {
        std::int32_t v = 0;
        std::memcpy(&v, t.buffer().data(), 4);
        out.push_back({t.current_record(), v, t.memos()[0].substr(0, 6)});
    }
    return out;
}

TEST_F(TableOperationsTest, CopyAndRenameBetweenFilesRenumberRows) {
    auto a = with_rows("/d/src.tps\\!A", 3);
    const std::vector<Row> source = rows_of(*a);
    ASSERT_EQ(source.size(), 3u);
    ASSERT_EQ(code(a->close()), 0);
    auto b = with_rows("/d/dst.tps\\!B", 4);
    const std::vector<Row> before = rows_of(*b);
    ASSERT_EQ(code(b->close()), 0);
    std::uint32_t highest = 0;
    for (const Row& r : before)
        highest = std::max(highest, r.record);

    auto x = table();
    ASSERT_EQ(code(x->copy("/d/src.tps\\!A", "/d/dst.tps\\!C")), 0);
    ASSERT_EQ(code(x->open("/d/dst.tps\\!C", 0x42)), 0);
    const std::vector<Row> copied = rows_of(*x);
    ASSERT_EQ(copied.size(), source.size());
    // The offset is derived from the first pair and then checked against every row.
    const std::uint32_t offset = copied[0].record - source[0].record;
    // Every copied number lies above all of table B's record numbers.
    EXPECT_GT(copied[0].record, highest);
    for (std::size_t i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(copied[i].record, source[i].record + offset) << i;
        EXPECT_EQ(copied[i].num, source[i].num) << i;
        EXPECT_EQ(copied[i].note, source[i].note) << i;
    }
    std::uint32_t n = 0;
    ASSERT_EQ(code(x->records(std::uint8_t{1}, n)), 0);
    EXPECT_EQ(n, 3u);
    fill(*x, 0, "n2");
    // get(1) looks the row up by its name, n2.
    ASSERT_EQ(code(x->get(1)), 0);
    EXPECT_EQ(x->current_record(), source[1].record + offset);
    EXPECT_EQ(x->memos()[0].substr(0, 6), "note 2");
    // A new row of the copy and of the target's other table never share a number.
    fill(*x, 9, "n9");
    ASSERT_EQ(code(x->add()), 0);
    const std::uint32_t added = x->current_record();
    ASSERT_EQ(code(x->close()), 0);
    ASSERT_EQ(code(b->open("/d/dst.tps\\!B")), 0);
    EXPECT_EQ(rows_of(*b), before);
    fill(*b, 9, "n9");
    ASSERT_EQ(code(b->add()), 0);
    // The copy's new row and B's new row never get the same number.
    EXPECT_NE(b->current_record(), added);
    ASSERT_EQ(code(b->close()), 0);
    // The source is unchanged by the copy.
    ASSERT_EQ(code(a->open("/d/src.tps\\!A")), 0);
    EXPECT_EQ(rows_of(*a), source);
    ASSERT_EQ(code(a->close()), 0);

    // Rename into another file moves the table.
    ASSERT_EQ(code(x->rename("/d/src.tps\\!A", "/d/dst.tps\\!D")), 0);
    // After a rename into another file, the source table is gone and opening it returns 2.
    EXPECT_EQ(code(a->open("/d/src.tps\\!A")), 2);
    ASSERT_EQ(code(x->open("/d/dst.tps\\!D")), 0);
    const std::vector<Row> moved = rows_of(*x);
    ASSERT_EQ(moved.size(), 3u);
    fill(*x, 3, "");
    ASSERT_EQ(code(x->get(0)), 0);
    EXPECT_EQ(x->memos()[0].substr(0, 6), "note 3");
    ASSERT_EQ(code(x->close()), 0);

    // Rename within one file changes only the name.
    ASSERT_EQ(code(x->rename("/d/dst.tps\\!D", "/d/dst.tps\\!E")), 0);
    EXPECT_EQ(code(x->open("/d/dst.tps\\!D")), 2);
    ASSERT_EQ(code(x->open("/d/dst.tps\\!E")), 0);
    // A rename within one file keeps the rows and their record numbers, because only the name
    // record is rewritten.
    EXPECT_EQ(rows_of(*x), moved);
    ASSERT_EQ(code(x->close()), 0);
}

}  // namespace
}  // namespace fb::tps
