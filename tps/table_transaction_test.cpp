// Transactions over open tables: all-or-nothing over two files, crashes at
// every point of the commit, wait-limited logout, per-thread ownership and
// holds kept until the end.
#include "tps/table_transaction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/memory_file.h"
#include "tps/current_error.h"
#include "tps/open_table.h"
#include "tps/stopping_file_system.h"
#include "tps/test_layouts.h"

namespace fb::tps {
namespace {

using namespace std::chrono_literals;
using Rows = std::vector<int>;

int code(const Status& s) {
    return static_cast<int>(s.code);
}

void fill(OpenTable& t, int num, std::string_view name) {
    testing::fill_person(t.buffer(), num, name);
}

std::unique_ptr<OpenTable> opened(platform::FileSystem& fs, const std::string& name,
                                  bool per_thread) {
    auto t = std::make_unique<OpenTable>(fs);
    t->declare(testing::people_with_note());
    t->set_per_thread(per_thread);
    EXPECT_EQ(code(t->open(name, 0x42)), 0) << name;
    return t;
}

// The committed rows of a table, as a separate open of the file sees them
// (a physical file object of its own, on a thread of its own).
Rows committed(platform::FileSystem& fs, const std::string& name) {
    Rows out;
    std::thread reader([&] {
        auto t = opened(fs, name, true);
        EXPECT_EQ(code(t->set()), 0);
        for (;;) {
            Status s = t->next();
            if (!s.ok()) {
                EXPECT_EQ(code(s), 33);
                break;
            }
            std::int32_t n = 0;
            std::memcpy(&n, t->buffer().data(), 4);
            out.push_back(n);
        }
    });
    reader.join();
    return out;
}

class TableTransactionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(mem_.make_directory("/d").ok());
        for (const char* name : {"/d/a", "/d/b"}) {
            OpenTable t(mem_);
            t.declare(testing::people_with_note());
            ASSERT_EQ(code(t.create(name)), 0);
            ASSERT_EQ(code(t.open(name, 0x42)), 0);
            fill(t, 1, "one");
            ASSERT_EQ(code(t.add()), 0);
        }
    }

    platform::MemoryFileSystem mem_;
};

TEST_F(TableTransactionTest, CommitStoresBothFilesAndRollbackNeither) {
    auto a = opened(mem_, "/d/a", true);
    auto b = opened(mem_, "/d/b", true);
    {
        TableTransaction tx;
        ASSERT_EQ(code(tx.logout(2s, {a.get(), b.get()})), 0);
        fill(*a, 2, "two");
        ASSERT_EQ(code(a->add()), 0);
        fill(*b, 2, "two");
        ASSERT_EQ(code(b->add()), 0);
        fill(*b, 1, "");
        ASSERT_EQ(code(b->get(0)), 0);
        ASSERT_EQ(code(b->erase()), 0);
        // Nothing is stored before the commit: other opens see the old rows.
        EXPECT_EQ(committed(mem_, "/d/a"), (Rows{1}));
        EXPECT_EQ(committed(mem_, "/d/b"), (Rows{1}));
        ASSERT_EQ(code(tx.rollback()), 0);
    }
    EXPECT_EQ(committed(mem_, "/d/a"), (Rows{1}));
    EXPECT_EQ(committed(mem_, "/d/b"), (Rows{1}));
    // The tables go on working, and a later transaction commits both files.
    {
        TableTransaction tx;
        ASSERT_EQ(code(tx.logout(2s, {a.get(), b.get()})), 0);
        fill(*a, 3, "three");
        ASSERT_EQ(code(a->add()), 0);
        fill(*b, 1, "");
        ASSERT_EQ(code(b->get(0)), 0);
        ASSERT_EQ(code(b->erase()), 0);
        fill(*b, 4, "four");
        ASSERT_EQ(code(b->add()), 0);
        ASSERT_EQ(code(tx.commit()), 0);
    }
    EXPECT_EQ(committed(mem_, "/d/a"), (Rows{1, 3}));
    EXPECT_EQ(committed(mem_, "/d/b"), (Rows{4}));
    // A transaction left without commit or rollback rolls back.
    {
        TableTransaction tx;
        ASSERT_EQ(code(tx.logout(2s, {a.get(), b.get()})), 0);
        fill(*a, 5, "five");
        ASSERT_EQ(code(a->add()), 0);
    }
    EXPECT_FALSE(transaction_active());
    EXPECT_EQ(committed(mem_, "/d/a"), (Rows{1, 3}));
}

TEST_F(TableTransactionTest, LogoutCommitAndRollbackErrors) {
    auto a = opened(mem_, "/d/a", true);
    auto b = opened(mem_, "/d/b", true);
    OpenTable* both[] = {a.get(), b.get()};
    EXPECT_EQ(code(commit_transaction()), 91);
    EXPECT_EQ(current_error().code, 91);
    EXPECT_EQ(code(rollback_transaction()), 91);
    ASSERT_EQ(code(logout_tables(1s, both)), 0);
    EXPECT_TRUE(transaction_active());
    EXPECT_EQ(code(logout_tables(1s, both)), 56);
    TableTransaction second;
    EXPECT_EQ(code(second.logout(1s, {b.get()})), 56);
    EXPECT_EQ(code(second.commit()), 91);  // it started nothing
    EXPECT_TRUE(transaction_active());
    ASSERT_EQ(code(commit_transaction()), 0);
    EXPECT_EQ(code(commit_transaction()), 91);
    EXPECT_EQ(code(rollback_transaction()), 91);

    // A closed table, a table opened read-only: nothing starts.
    OpenTable closed(mem_);
    closed.declare(testing::people_with_note());
    OpenTable* with_closed[] = {a.get(), &closed};
    EXPECT_EQ(code(logout_tables(1s, with_closed)), 37);
    EXPECT_FALSE(transaction_active());
    OpenTable reading(mem_);
    reading.declare(testing::people_with_note());
    ASSERT_EQ(code(reading.open("/d/b", 0x40)), 0);
    OpenTable* with_reading[] = {a.get(), &reading};
    EXPECT_EQ(code(logout_tables(1s, with_reading)), 48);
    EXPECT_FALSE(transaction_active());
    // The file joined before the refusal was given back: another program writes it.
    auto other = opened(mem_, "/d/a", false);
    fill(*other, 7, "seven");
    EXPECT_EQ(code(other->add()), 0);
}

// A failed internal check inside a transaction: the commit stores nothing.
TEST_F(TableTransactionTest, CommitAfterAFailedCheckRollsBack) {
    auto a = opened(mem_, "/d/a", true);
    auto b = opened(mem_, "/d/b", true);
    TableTransaction tx;
    ASSERT_EQ(code(tx.logout(1s, {a.get(), b.get()})), 0);
    fill(*a, 2, "two");
    ASSERT_EQ(code(a->add()), 0);
    b->physical_file()->set_failed();
    Status s = tx.commit();
    EXPECT_EQ(code(s), 90);
    EXPECT_FALSE(transaction_active());
    EXPECT_EQ(committed(mem_, "/d/a"), (Rows{1}));
}

// Another writer holds the file: logout gives up with 48 after its wait
// limit, starts nothing, and succeeds once the file is free.
TEST_F(TableTransactionTest, LogoutGivesUpWhenAnotherWriterHoldsTheFile) {
    std::atomic<int> step{0};
    std::thread writer([&] {
        auto w = opened(mem_, "/d/a", true);  // its own object: another program
        TableTransaction tx;
        EXPECT_EQ(code(tx.logout(1s, {w.get()})), 0);
        fill(*w, 9, "nine");
        EXPECT_EQ(code(w->add()), 0);
        step = 1;
        while (step.load() < 2)
            std::this_thread::yield();
        EXPECT_EQ(code(tx.commit()), 0);
        step = 3;
    });
    while (step.load() < 1)
        std::this_thread::yield();
    auto a = opened(mem_, "/d/a", true);
    auto b = opened(mem_, "/d/b", true);
    // Other programs' readers are not blocked by the transaction.
    EXPECT_EQ(committed(mem_, "/d/a"), (Rows{1}));
    EXPECT_EQ(code(logout_tables(50ms, std::vector<OpenTable*>{b.get(), a.get()})), 48);
    EXPECT_FALSE(transaction_active());
    // "b" was joined first and is free again.
    EXPECT_EQ(code(logout_tables(50ms, std::vector<OpenTable*>{b.get()})), 0);
    EXPECT_EQ(code(rollback_transaction()), 0);
    step = 2;
    writer.join();
    TableTransaction tx;
    ASSERT_EQ(code(tx.logout(50ms, {a.get()})), 0);
    fill(*a, 9, "");
    EXPECT_EQ(code(a->get(0)), 0);  // the other program's row, committed
    EXPECT_EQ(code(tx.commit()), 0);
}

// One process-wide physical file object used by two threads: one thread's
// transaction keeps the other thread out (logout gives up, operations wait)
// and the other thread never commits or rolls back its work.
TEST_F(TableTransactionTest, TransactionsBelongToTheirThread) {
    auto a = opened(mem_, "/d/a", false);
    std::atomic<int> step{0};
    int other_logout = -1, other_commit = -1, other_add = -1;
    Rows seen_by_other;
    std::thread other([&] {
        auto mine = opened(mem_, "/d/a", false);
        EXPECT_EQ(mine->physical_file(), a->physical_file());
        auto own = opened(mem_, "/d/b", true);
        step = 1;
        while (step.load() < 2)
            std::this_thread::yield();
        other_logout = code(logout_tables(30ms, std::vector<OpenTable*>{mine.get()}));
        other_commit = code(commit_transaction());  // nothing of the main thread's
        // A transaction of its own on another file commits only that.
        EXPECT_EQ(code(logout_tables(1s, std::vector<OpenTable*>{own.get()})), 0);
        fill(*own, 5, "five");
        EXPECT_EQ(code(own->add()), 0);
        EXPECT_EQ(code(commit_transaction()), 0);
        step = 3;
        // An operation on the shared object waits for the main thread's end.
        fill(*mine, 6, "six");
        other_add = code(mine->add());
        EXPECT_EQ(code(mine->set()), 0);
        while (mine->next().ok()) {
            std::int32_t n = 0;
            std::memcpy(&n, mine->buffer().data(), 4);
            seen_by_other.push_back(n);
        }
    });
    while (step.load() < 1)
        std::this_thread::yield();
    TableTransaction tx;
    ASSERT_EQ(code(tx.logout(1s, {a.get()})), 0);
    fill(*a, 2, "two");
    ASSERT_EQ(code(a->add()), 0);
    step = 2;
    while (step.load() < 3)
        std::this_thread::yield();
    EXPECT_EQ(other_logout, 48);
    EXPECT_EQ(other_commit, 91);
    EXPECT_EQ(committed(mem_, "/d/b"), (Rows{1, 5}));
    EXPECT_EQ(committed(mem_, "/d/a"), (Rows{1}));
    EXPECT_EQ(other_add, -1);  // still waiting
    ASSERT_EQ(code(tx.rollback()), 0);
    other.join();
    EXPECT_EQ(other_add, 0);
    EXPECT_EQ(seen_by_other, (Rows{1, 6}));
}

// A hold given back inside a transaction stays placed until it ends, so no
// other program can hold the row and change it from the old value meanwhile.
TEST_F(TableTransactionTest, HoldsStayUntilTheEnd) {
    auto a = opened(mem_, "/d/a", true);
    auto other = opened(mem_, "/d/a", false);
    TableTransaction tx;
    ASSERT_EQ(code(tx.logout(1s, {a.get()})), 0);
    a->hold(1);
    fill(*a, 1, "");
    ASSERT_EQ(code(a->get(0)), 0);
    a->buffer()[4] = 'X';
    ASSERT_EQ(code(a->put()), 0);
    ASSERT_EQ(code(a->release()), 0);
    EXPECT_FALSE(a->held());
    other->hold(1);
    fill(*other, 1, "");
    EXPECT_EQ(code(other->get(0)), 43);
    ASSERT_EQ(code(tx.commit()), 0);
    other->hold(1);
    fill(*other, 1, "");
    ASSERT_EQ(code(other->get(0)), 0);
    EXPECT_EQ(other->buffer()[4], 'X');
}

// The machine stops at every write, truncate and flush of a two-file commit
// made through tables: after recovery both files hold the state before the
// transaction or both the state after it, and once every write went through,
// the state after.
TEST(TableTransactionCrash, EveryStopLeavesBothFilesBeforeOrBothAfter) {
    auto run = [](platform::MemoryFileSystem& mem, std::int64_t budget, std::uint64_t& used) {
        StoppingFileSystem stopping(mem);
        {
            auto a = opened(stopping, "/d/a", true);
            auto b = opened(stopping, "/d/b", true);
            TableTransaction tx;
            ASSERT_EQ(code(tx.logout(1s, {a.get(), b.get()})), 0);
            for (int i = 2; i <= 40; ++i) {
                fill(*a, i, "a");
                a->memos()[0] = std::string(200, 'm');
                ASSERT_EQ(code(a->add()), 0);
            }
            fill(*b, 1, "");
            ASSERT_EQ(code(b->get(0)), 0);
            ASSERT_EQ(code(b->erase()), 0);
            fill(*b, 2, "b");
            ASSERT_EQ(code(b->add()), 0);
            const std::uint64_t before = stopping.changes();
            stopping.stop_after(budget);
            (void)tx.commit();
            used = stopping.changes() - before;
            mem.crash();
        }
    };
    std::uint64_t total = 0;
    {
        platform::MemoryFileSystem mem;
        ASSERT_TRUE(mem.make_directory("/d").ok());
        for (const char* name : {"/d/a", "/d/b"}) {
            OpenTable t(mem);
            t.declare(testing::people_with_note());
            ASSERT_EQ(code(t.create(name)), 0);
            ASSERT_EQ(code(t.open(name, 0x42)), 0);
            fill(t, 1, "one");
            ASSERT_EQ(code(t.add()), 0);
        }
        run(mem, -1, total);
        ASSERT_GT(total, 4u);
    }
    Rows a_after;
    for (int i = 1; i <= 40; ++i)
        a_after.push_back(i);
    int befores = 0, afters = 0;
    for (std::uint64_t n = 0; n <= total; ++n) {
        platform::MemoryFileSystem mem;
        ASSERT_TRUE(mem.make_directory("/d").ok());
        for (const char* name : {"/d/a", "/d/b"}) {
            OpenTable t(mem);
            t.declare(testing::people_with_note());
            ASSERT_EQ(code(t.create(name)), 0);
            ASSERT_EQ(code(t.open(name, 0x42)), 0);
            fill(t, 1, "one");
            ASSERT_EQ(code(t.add()), 0);
        }
        std::uint64_t used = 0;
        run(mem, static_cast<std::int64_t>(n), used);
        // A writer opens first, so the file is repaired, then readers look.
        {
            auto w = opened(mem, "/d/a", true);
            auto v = opened(mem, "/d/b", true);
            TableTransaction tx;
            ASSERT_EQ(code(tx.logout(1s, {w.get(), v.get()})), 0);
            ASSERT_EQ(code(tx.commit()), 0);
        }
        const Rows a = committed(mem, "/d/a");
        const Rows b = committed(mem, "/d/b");
        const bool before = a == Rows{1} && b == Rows{1};
        const bool after = a == a_after && b == Rows{2};
        EXPECT_TRUE(before || after) << "stopped after " << n << " of " << total;
        (before ? befores : afters) += 1;
        if (n == total) {
            EXPECT_TRUE(after);
        }
    }
    // The stops fell on both sides of the commit point.
    EXPECT_GT(befores, 0);
    EXPECT_GT(afters, 1);
}

}  // namespace
}  // namespace fb::tps
