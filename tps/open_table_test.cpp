/*
 * Exercises OpenTable on an in-memory file system. It covers how tables are named inside one file,
 * creating and emptying tables, record numbering, puts that skip unchanged buffers, and the status
 * code each failing operation both returns and leaves in current_error(). It also covers walks in
 * record and key order, and how two OpenTable objects on one file interact through watches, holds,
 * table locks and a shared or separate physical file. Tables come from table() or with_rows, which
 * declare the people layout before any create or open. A row is identified by the number in the
 * first four buffer bytes, written by fill and read back by num_of.
 */
#include "tps/open_table.h"
#include "tps/test_layouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "platform/memory_file.h"
#include "tps/current_error.h"
#include "tps/key_lookup.h"

namespace fb::tps {
namespace {

using testing::field;
TableLayout people() {
    return testing::people_with_note();
}

// Writes a row's number and name into the record buffer; callers pass an empty name when the
// buffer serves only as the key value for get(0).
void fill(OpenTable& t, std::int32_t num, std::string_view name) {
    testing::fill_person(t.buffer(), num, name);
}

// Copies the number out of the first four buffer bytes; memcpy avoids reading an int through a
// possibly unaligned pointer.
std::int32_t num_of(OpenTable& t) {
    std::int32_t n = 0;
    std::memcpy(&n, t.buffer().data(), 4);
    return n;
}

// Turns a Status into a plain int so expectations compare against bare code numbers.
int code(const Status& s) {
    return static_cast<int>(s.code);
}

class OpenTableTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(fs_.make_directory("/d").ok()); }

    // With declared false the layout is left undeclared; every call shown here uses the default.
    std::unique_ptr<OpenTable> table(bool declared = true) {
        auto t = std::make_unique<OpenTable>(fs_);
        if (declared) t->declare(people());
        return t;
    }
    // Creates and opens a table holding rows 1..n named "n<i>".
    std::unique_ptr<OpenTable> with_rows(const std::string& name, int n) {
        auto t = table();
        EXPECT_EQ(code(t->create(name)), 0);
        EXPECT_EQ(code(t->open(name, 0x42)), 0);
        for (int i = 1; i <= n; ++i) {
            fill(*t, i, "n" + std::to_string(i));
            // Each row also gets a 300-byte memo, so rows carry memo data alongside the fixed
            // record.
            t->memos()[0] = std::string(300, ' ');
            EXPECT_EQ(code(t->add()), 0);
        }
        return t;
    }

    platform::MemoryFileSystem fs_;
};

// A file created under a plain name holds its table as "!UNNAMED", so that name reads the rows
// back, while a table name the file lacks fails with 2.
TEST_F(OpenTableTest, UnnamedTableIsThePlainFileTable) {
    auto t = with_rows("/d/books", 2);
    ASSERT_EQ(code(t->close()), 0);
    EXPECT_TRUE(fs_.exists("/d/books.TPS"));

    auto u = table();
    ASSERT_EQ(code(u->open("/d/books\\!UNNAMED")), 0);
    fill(*u, 2, "");
    ASSERT_EQ(code(u->get(0)), 0);
    // The name field follows the four number bytes and is padded with spaces, so "n2" reads back
    // as "n2" plus six spaces.
    EXPECT_EQ(u->buffer().substr(4), "n2      ");
    ASSERT_EQ(code(u->close()), 0);

    auto other = table();
    EXPECT_EQ(code(other->open("/d/books\\!OTHER")), 2);
    EXPECT_EQ(current_error().code, 2);
    // A failed open leaves the object closed.
    EXPECT_FALSE(other->is_open());
}

// Tables A and B share f.tps: creating B must keep A's three rows, and creating A again must empty
// A while B still opens.
TEST_F(OpenTableTest, CreateKeepsOtherTablesOfTheFile) {
    auto a = with_rows("/d/f.tps\\!A", 3);
    ASSERT_EQ(code(a->close()), 0);
    auto b = table();
    ASSERT_EQ(code(b->create("/d/f.tps\\!B")), 0);
    ASSERT_EQ(code(a->open("/d/f.tps\\!A")), 0);
    std::uint32_t n = 0;
    ASSERT_EQ(code(a->records(n)), 0);
    EXPECT_EQ(n, 3u);
    // Creating A again empties A only.
    ASSERT_EQ(code(a->close()), 0);
    ASSERT_EQ(code(a->create("/d/f.tps\\!A")), 0);
    ASSERT_EQ(code(a->open("/d/f.tps\\!A")), 0);
    ASSERT_EQ(code(a->records(n)), 0);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(code(b->open("/d/f.tps\\!B")), 0);
}

TEST_F(OpenTableTest, RecordNumbersAreNeverReused) {
    auto t = with_rows("/d/n", 3);
    const std::uint32_t third = t->current_record();
    // Erasing clears the current record to 0, so the following put has no current row and fails
    // with 33.
    ASSERT_EQ(code(t->erase()), 0);
    EXPECT_EQ(t->current_record(), 0u);
    EXPECT_EQ(code(t->put()), 33);
    fill(*t, 3, "again");
    ASSERT_EQ(code(t->add()), 0);
    // The new row gets a number above the erased one, and the erased number then reads as missing
    // (35).
    EXPECT_GT(t->current_record(), third);
    EXPECT_EQ(code(t->get_record(third)), 35);
}

// With deferred writes, pending pages show in pager.has_changes(). A put whose buffer equals the
// row as read leaves the pager untouched. One changed byte marks it, and close writes it out, so a
// fresh table reads 'X'.
TEST_F(OpenTableTest, PutWithAnUnchangedBufferWritesNothing) {
    auto t = with_rows("/d/p", 3);
    t->set_deferred_writes(true);
    fill(*t, 2, "");
    ASSERT_EQ(code(t->get(0)), 0);
    Pager& pager = t->physical_file()->pager();
    ASSERT_FALSE(pager.has_changes());
    ASSERT_EQ(code(t->put()), 0);
    EXPECT_FALSE(pager.has_changes());
    // Byte 4 is the first byte of the name field.
    t->buffer()[4] = 'X';
    ASSERT_EQ(code(t->put()), 0);
    EXPECT_TRUE(pager.has_changes());
    ASSERT_EQ(code(t->close()), 0);
    auto u = table();
    ASSERT_EQ(code(u->open("/d/p")), 0);
    fill(*u, 2, "");
    ASSERT_EQ(code(u->get(0)), 0);
    EXPECT_EQ(u->buffer()[4], 'X');
}

TEST_F(OpenTableTest, ErrorsOfOperations) {
    auto t = with_rows("/d/e", 2);
    ASSERT_EQ(code(t->close()), 0);
    // A file with the .tps extension whose 600 bytes are all 7, used by the "not a TPS file" case.
    ASSERT_TRUE(fs_.set_contents("/d/junk.tps", std::vector<std::uint8_t>(600, 7)).ok());

    struct Case {
        const char* what;
        std::function<Status(OpenTable&)> run;
        int expected;
    };
    // Each case runs on a fresh declared table, and both the returned status and current_error()
    // must hold the expected code.
    const std::vector<Case> cases = {
        {"empty name", [](OpenTable& x) { return x.open(""); }, 45},
        {"write only", [](OpenTable& x) { return x.open("/d/e", 0x41); }, 5},
        {"missing file", [](OpenTable& x) { return x.open("/d/none"); }, 2},
        {"missing folder", [](OpenTable& x) { return x.open("/nofolder/e"); }, 3},
        {"not a TPS file", [](OpenTable& x) { return x.open("/d/junk.tps"); }, 36},
        {"next on closed", [](OpenTable& x) { return x.next(); }, 37},
        {"add on closed", [](OpenTable& x) { return x.add(); }, 37},
        {"put without current row",
         [](OpenTable& x) {
             EXPECT_EQ(code(x.open("/d/e")), 0);
             return x.put();
         },
         33},
        {"delete without current row",
         [](OpenTable& x) {
             EXPECT_EQ(code(x.open("/d/e")), 0);
             return x.erase();
         },
         33},
        {"get missing record",
         [](OpenTable& x) {
             EXPECT_EQ(code(x.open("/d/e")), 0);
             return x.get_record(999);
         },
         35},
        {"get missing key value",
         [](OpenTable& x) {
             EXPECT_EQ(code(x.open("/d/e")), 0);
             // Rows 1 and 2 exist, so number 77 is missing from key 0.
             fill(x, 77, "");
             return x.get(0);
         },
         35},
        {"duplicate unique key",
         [](OpenTable& x) {
             EXPECT_EQ(code(x.open("/d/e")), 0);
             // Row 1 already exists, so adding number 1 again clashes on key 0.
             fill(x, 1, "dup");
             return x.add();
         },
         40},
        {"walk past the end",
         [](OpenTable& x) {
             // With two rows, two steps succeed and the third runs past the end.
             EXPECT_EQ(code(x.open("/d/e")), 0);
             EXPECT_EQ(code(x.set()), 0);
             EXPECT_EQ(code(x.next()), 0);
             EXPECT_EQ(code(x.next()), 0);
             return x.next();
         },
         33},
        {"build read only",
         [](OpenTable& x) {
             EXPECT_EQ(code(x.open("/d/e", 0x40)), 0);
             return x.build();
         },
         5},
    };
    for (const auto& c : cases) {
        auto x = table();
        Status s = c.run(*x);
        EXPECT_EQ(code(s), c.expected) << c.what;
        EXPECT_EQ(current_error().code, c.expected) << c.what;
    }

    // Narrowing the name field to 6 bytes makes a 10-byte record (4 + 6) that does not match the
    // file, so open fails with 47 and fills extended_text.
    TableLayout other = people();
    other.fields[1].size = 6;
    other.record_length = 10;
    OpenTable bad(fs_);
    bad.declare(other);
    Status s = bad.open("/d/e");
    EXPECT_EQ(code(s), 47);
    EXPECT_FALSE(current_error().extended_text.empty());
}

TEST_F(OpenTableTest, RowsWalkInRecordAndKeyOrder) {
    auto t = table();
    ASSERT_EQ(code(t->create("/d/w")), 0);
    ASSERT_EQ(code(t->open("/d/w")), 0);
    // Rows are added as 5, 1, 3. set() walks them in that record order forward and reverse. Key 0
    // orders by number (1, 3, 5), and key 1 by name (amy 3, bob 1, eve 5), so a backward walk
    // gives 5, 1, 3.
    const std::vector<std::pair<int, std::string>> rows = {{5, "eve"}, {1, "bob"}, {3, "amy"}};
    for (const auto& [n, name] : rows) {
        fill(*t, n, name);
        ASSERT_EQ(code(t->add()), 0);
    }
    auto walk = [&](bool forward) {
        std::vector<int> out;
        // Collects numbers until a step fails, and that failure must be the end code 33.
        while (code(forward ? t->next() : t->previous()) == 0)
            out.push_back(num_of(*t));
        EXPECT_EQ(current_error().code, 33);
        return out;
    };
    ASSERT_EQ(code(t->set()), 0);
    EXPECT_EQ(walk(true), (std::vector<int>{5, 1, 3}));
    ASSERT_EQ(code(t->set()), 0);
    EXPECT_EQ(walk(false), (std::vector<int>{3, 1, 5}));
    ASSERT_EQ(code(t->set_key(0)), 0);
    EXPECT_EQ(walk(true), (std::vector<int>{1, 3, 5}));
    ASSERT_EQ(code(t->set_key(1)), 0);
    EXPECT_EQ(walk(false), (std::vector<int>{5, 1, 3}));
    fill(*t, 2, "");
    // Setting key 0 at value 2 starts the walk at the first row past it, giving 3 then 5.
    ASSERT_EQ(code(t->set_key_value(0)), 0);
    EXPECT_EQ(walk(true), (std::vector<int>{3, 5}));

    // Positions: reget returns the row; reset starts a walk after it.
    fill(*t, 3, "");
    ASSERT_EQ(code(t->get(0)), 0);
    std::string pos;
    // Saves row 3's position on key 0. reget restores row 3 into a cleared buffer, and reset makes
    // the next walk yield 3 and 5.
    ASSERT_EQ(code(t->position(std::uint8_t{0}, pos)), 0);
    fill(*t, 0, "");
    ASSERT_EQ(code(t->reget(std::uint8_t{0}, pos)), 0);
    EXPECT_EQ(num_of(*t), 3);
    ASSERT_EQ(code(t->reset(std::uint8_t{0}, pos)), 0);
    EXPECT_EQ(walk(true), (std::vector<int>{3, 5}));

    // Skip and the end tests.
    ASSERT_EQ(code(t->set_key(0)), 0);
    // Skipping two rows on key 0 passes rows 1 and 3 without reaching the end. Next then gives 5,
    // end_of_table turns true, and a further skip fails with 33.
    ASSERT_EQ(code(t->skip(2)), 0);
    bool end = false;
    ASSERT_EQ(code(t->end_of_table(end)), 0);
    EXPECT_FALSE(end);
    ASSERT_EQ(code(t->next()), 0);
    EXPECT_EQ(num_of(*t), 5);
    ASSERT_EQ(code(t->end_of_table(end)), 0);
    EXPECT_TRUE(end);
    EXPECT_EQ(code(t->skip(1)), 33);

    bool clash = false;
    fill(*t, 1, "x");
    // Number 1 already exists under key 0, so a duplicate check reports a clash, while number 9
    // does not clash.
    ASSERT_EQ(code(t->duplicate(std::uint8_t{0}, clash)), 0);
    EXPECT_TRUE(clash);
    fill(*t, 9, "x");
    ASSERT_EQ(code(t->duplicate(clash)), 0);
    EXPECT_FALSE(clash);
}

// Two programs: tables of one file in separate physical file objects (one per
// thread-list, one process-wide), so their handles and locks are separate.
class TwoProgramsTest : public OpenTableTest {
  protected:
    // Fills three rows, then opens them as a_ (per thread) and b_ (process-wide). The ASSERT_NE
    // confirms two physical file objects, which the tests below need to get separate handles and
    // locks.
    void SetUp() override {
        OpenTableTest::SetUp();
        auto t = with_rows("/d/s", 3);
        ASSERT_EQ(code(t->close()), 0);
        a_ = table();
        a_->set_per_thread(true);
        b_ = table();
        ASSERT_EQ(code(a_->open("/d/s", 0x42)), 0);
        ASSERT_EQ(code(b_->open("/d/s", 0x42)), 0);
        ASSERT_NE(a_->physical_file(), b_->physical_file());
    }
    // Loads row n by key 0 into t's buffer and requires success.
    void get(OpenTable& t, int n) {
        fill(t, n, "");
        ASSERT_EQ(code(t.get(0)), 0);
    }
    std::unique_ptr<OpenTable> a_, b_;
};

// Reads that fail without changing anything (a walk past its end, a get of a
// missing row, a step with no walk) keep the pages read so far; another
// program's commit is still seen by the next operation.
TEST_F(TwoProgramsTest, FailedReadsKeepTheCacheAndStillSeeOtherProgramsCommits) {
    Pager& pager = a_->physical_file()->pager();
    auto walk = [&] {
        std::vector<int> out;
        EXPECT_EQ(code(a_->set_key(0)), 0);
        while (code(a_->next()) == 0)
            out.push_back(num_of(*a_));
        EXPECT_EQ(current_error().code, 33);
        return out;
    };
    EXPECT_EQ(walk(), (std::vector<int>{1, 2, 3}));
    // Records the pages read after a full walk; each failure below must leave this count
    // unchanged.
    const std::uint64_t read = pager.pages_read();
    ASSERT_GT(read, 0u);
    const std::vector<std::pair<const char*, std::function<int()>>> failures = {
        {"a walk to its end",
         [&] {
             // Reports 33 when the walk returned the same three rows, so the EXPECT_NE below still
             // checks the page count.
             return walk() == std::vector<int>{1, 2, 3} ? 33 : 0;
         }},
        {"a get of a missing row",
         [&] {
             fill(*a_, 99, "");
             return code(a_->get(0));
         }},
        {"a step past the end", [&] { return code(a_->next()); }},
    };
    for (const auto& [what, fail] : failures) {
        EXPECT_NE(fail(), 0) << what;
        EXPECT_EQ(pager.pages_read(), read) << what;
    }
    fill(*b_, 4, "n4");
    ASSERT_EQ(code(b_->add()), 0);
    // After b_ commits row 4, a_'s next walk must see it, which takes fresh page reads.
    EXPECT_EQ(walk(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_GT(pager.pages_read(), read);
}

// a_ watches row 2 before reading it. b_ then changes and writes that row, so a_'s put fails with
// 89 and the row keeps b_'s byte.
TEST_F(TwoProgramsTest, PutOnAWatchedRowChangedByAnotherFails89) {
    a_->watch();
    get(*a_, 2);
    get(*b_, 2);
    b_->buffer()[4] = 'B';
    ASSERT_EQ(code(b_->put()), 0);
    a_->buffer()[4] = 'A';
    EXPECT_EQ(code(a_->put()), 89);
    // The row stays as B wrote it.
    get(*b_, 2);
    EXPECT_EQ(b_->buffer()[4], 'B');
    // Watching again after the change lets the put through.
    a_->watch();
    get(*a_, 2);
    a_->buffer()[4] = 'A';
    EXPECT_EQ(code(a_->put()), 0);
    // A memo change by the other program is also a change.
    a_->watch();
    get(*a_, 3);
    get(*b_, 3);
    b_->memos()[0] = "other note";
    ASSERT_EQ(code(b_->put()), 0);
    a_->buffer()[4] = 'Z';
    // Only the memo changed on b_'s side, and a_'s put still fails with 89.
    EXPECT_EQ(code(a_->put()), 89);
    // Without a watch the later put wins.
    get(*a_, 1);
    get(*b_, 1);
    ASSERT_EQ(code(b_->put()), 0);
    a_->buffer()[4] = 'Q';
    // Without a watch, both puts succeed and a_'s byte is the last written.
    EXPECT_EQ(code(a_->put()), 0);
}

TEST_F(TwoProgramsTest, PutOnARowDeletedByAnotherFails33) {
    // Row 2 is unwatched and row 3 watched. In both cases a put on a row b_ erased fails with 33,
    // and a get afterwards still misses (35).
    for (const bool watched : {false, true}) {
        const int n = watched ? 3 : 2;
        if (watched) a_->watch();
        get(*a_, n);
        get(*b_, n);
        ASSERT_EQ(code(b_->erase()), 0);
        a_->buffer()[4] = 'A';
        EXPECT_EQ(code(a_->put()), 33) << (watched ? "watched" : "not watched");
        fill(*b_, n, "");
        EXPECT_EQ(code(b_->get(0)), 35) << "the put brought the row back";
    }
}

TEST_F(TwoProgramsTest, HoldsAndTableLocksCross) {
    a_->hold(1);
    get(*a_, 2);
    EXPECT_TRUE(a_->held());
    b_->hold(1);
    fill(*b_, 2, "");
    // a_ holds row 2, so b_'s held get fails with 43 and leaves b_ without a hold.
    EXPECT_EQ(code(b_->get(0)), 43);
    EXPECT_FALSE(b_->held());
    get(*b_, 2);  // reading without a hold is fine
    // After a plain get, b_ cannot put (5) and its erase fails with 33 while a_ holds the row.
    EXPECT_EQ(code(b_->put()), 5);
    EXPECT_EQ(code(b_->erase()), 33);
    a_->buffer()[4] = 'H';
    EXPECT_EQ(code(a_->put()), 0);  // the holder changes it
    ASSERT_EQ(code(a_->release()), 0);
    b_->hold(1);
    get(*b_, 2);
    EXPECT_EQ(b_->buffer()[4], 'H');
    EXPECT_TRUE(b_->held());

    ASSERT_EQ(code(a_->lock(0)), 0);
    // A table lock by a_ makes b_'s lock fail with 32 until a_ unlocks.
    EXPECT_EQ(code(b_->lock(0)), 32);
    ASSERT_EQ(code(a_->unlock()), 0);
    EXPECT_EQ(code(b_->lock(0)), 0);
    // Closing releases holds and locks.
    ASSERT_EQ(code(b_->close()), 0);
    a_->hold(1);
    get(*a_, 2);
    EXPECT_EQ(code(a_->lock(0)), 0);
}

// Both threads open table ONE per thread, and the main thread also opens TWO, which shares ONE's
// physical file. step orders the threads: at 1 the main thread holds row 1, so the other thread's
// held get returns 43. While still holding, the main thread adds a row to TWO. At 3, after
// release, the other thread's held get succeeds.
TEST_F(OpenTableTest, TablesOfOneFileOnTwoThreads) {
    auto t = with_rows("/d/th\\!ONE", 2);
    ASSERT_EQ(code(t->close()), 0);
    auto u = table();
    ASSERT_EQ(code(u->create("/d/th\\!TWO")), 0);
    std::atomic<int> step{0};
    // -1 stays if the other thread never reaches its get.
    int second_hold = -1;
    int after_release = -1;
    std::thread other([&] {
        OpenTable x(fs_);
        x.declare(people());
        x.set_per_thread(true);
        EXPECT_EQ(code(x.open("/d/th\\!ONE", 0x42)), 0);
        // Spins until the main thread holds row 1.
        while (step.load() < 1)
            std::this_thread::yield();
        x.hold(1);
        fill(x, 1, "");
        second_hold = code(x.get(0));
        step = 2;
        while (step.load() < 3)
            std::this_thread::yield();
        x.hold(1);
        fill(x, 1, "");
        after_release = code(x.get(0));
        EXPECT_EQ(code(x.close()), 0);
    });
    OpenTable one(fs_);
    one.declare(people());
    one.set_per_thread(true);
    OpenTable two(fs_);
    two.declare(people());
    two.set_per_thread(true);
    ASSERT_EQ(code(one.open("/d/th\\!ONE", 0x42)), 0);
    ASSERT_EQ(code(two.open("/d/th\\!TWO", 0x42)), 0);
    EXPECT_EQ(one.physical_file(), two.physical_file());
    one.hold(1);
    fill(one, 1, "");
    ASSERT_EQ(code(one.get(0)), 0);
    step = 1;
    while (step.load() < 2)
        std::this_thread::yield();
    EXPECT_EQ(second_hold, 43);
    fill(two, 1, "two");
    EXPECT_EQ(code(two.add()), 0);
    ASSERT_EQ(code(one.release()), 0);
    step = 3;
    other.join();
    EXPECT_EQ(after_release, 0);
}

}  // namespace
}  // namespace fb::tps
