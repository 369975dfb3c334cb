// Multi-file transactions: the commit across files with a control file,
// crash safety at every point, numbers, control-file listing and rollback.
#include "tps/transaction.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/memory_file.h"
#include "tps/control_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"
#include "tps/record_kinds.h"
#include "tps/stopping_file_system.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;
using Records = std::vector<std::string>;

// All three files share one folder, so they share the single default control file kControl.
const std::vector<std::string> kFiles = {"/db/a.tps", "/db/b.tps", "/db/c.tps"};
const std::string kControl = "/db/tps.tcf";
// A fixed clock makes transaction_number_now() return the same N in every run, so later checks can
// look that N up in the control file.
const platform::LocalDateTime kNow{2026, 12, 13, 10, 20, 30, 40};

// Builds a 3-byte key: "K" followed by the two low bytes of i, high byte first. This is why the
// inserts pass 3 as the key length.
std::string key_of(int i) {
    std::string k = "K";
    k += static_cast<char>(i >> 8);
    k += static_cast<char>(i);
    return k;
}

// Joins each record's key and data with "|" so that whole file states can be compared with ==.
Records read_all(Pager& pager) {
    Records out;
    Cursor c;
    bool found = false;
    EXPECT_TRUE(pager.first(c, found).ok());
    while (found) {
        out.emplace_back(std::string(c.key_view()) + "|" + std::string(c.data_view()));
        EXPECT_TRUE(pager.next(c, found).ok());
    }
    EXPECT_TRUE(pager.end_access().ok());
    return out;
}

// Opening without create makes a missing file fail, and "<unopenable>" then makes any comparison
// fail. With ReadWrite, the access must leave no pending shadow range and must pass the integrity
// check.
Records view(platform::FileSystem& fs, const std::string& path, Access access) {
    std::unique_ptr<Pager> pager;
    Status s = Pager::open(fs, path, access, Share::DenyNone, false, pager);
    EXPECT_TRUE(s.ok()) << path << " " << static_cast<int>(s.code) << " " << s.extended_code;
    if (!s.ok()) return {"<unopenable>"};
    if (access == Access::ReadWrite) {
        EXPECT_TRUE(pager->begin_access().ok());
        EXPECT_EQ(pager->header().shadow_start, pager->header().shadow_end);
        IntegrityReport report = check_integrity(*pager);
        EXPECT_TRUE(report.ok) << path << ": " << report.fault;
        EXPECT_TRUE(pager->end_access().ok());
    }
    Records r = read_all(*pager);
    EXPECT_TRUE(pager->close().ok());
    return r;
}

// True when the file has at least 14 bytes and bytes 6..9 differ from bytes 10..13. The crash test
// uses this as its sign that every file was prepared.
bool announces_shadow(platform::MemoryFileSystem& mem, const std::string& path) {
    const std::vector<std::uint8_t> b = mem.contents(path);
    return b.size() >= 14 && !std::equal(b.begin() + 6, b.begin() + 10, b.begin() + 10);
}

class TransactionTest : public ::testing::Test {
  protected:
    // clock_ is declared before scoped_, so it exists before ScopedClock installs it.
    TransactionTest() : clock_(kNow), scoped_(clock_) {}

    // Each file gets 300 records whose data length (20 + f) and fill letter differ per file.
    // initial_ keeps the bytes so every run can start from the same files.
    void SetUp() override {
        ASSERT_TRUE(mem_.make_directory("/db").ok());
        // Each file starts with committed records of its own.
        for (std::size_t f = 0; f < kFiles.size(); ++f) {
            std::unique_ptr<Pager> p;
            ASSERT_TRUE(
                Pager::open(mem_, kFiles[f], Access::ReadWrite, Share::DenyNone, true, p).ok());
            ASSERT_TRUE(p->begin_access().ok());
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE(p->insert(key_of(i) + std::string(20 + f, 'a' + f), 3).ok());
            ASSERT_TRUE(p->close().ok());
        }
        for (const std::string& f : kFiles)
            initial_.push_back(mem_.contents(f));
    }

    // The transaction's change: each file loses some records and gains others.
    static void change(std::vector<std::unique_ptr<Pager>>& pagers) {
        for (std::size_t f = 0; f < pagers.size(); ++f) {
            for (int i = 10 * static_cast<int>(f); i < 200; i += 7)
                ASSERT_TRUE(pagers[f]->erase(key_of(i)).ok());
            for (int i = 1000; i < 1100; ++i)
                ASSERT_TRUE(pagers[f]->insert(key_of(i) + std::string(30, 'n'), 3).ok());
        }
    }

    // Runs the transaction on a file system holding the initial files,
    // letting `budget` changing calls through (negative: all).
    static Status run(platform::MemoryFileSystem& mem,
                      const std::vector<std::vector<std::uint8_t>>& initial, std::int64_t budget,
                      std::uint64_t* calls) {
        EXPECT_TRUE(mem.make_directory("/db").ok());
        for (std::size_t f = 0; f < kFiles.size(); ++f)
            EXPECT_TRUE(mem.set_contents(kFiles[f], initial[f]).ok());
        // Only changes made through fs count against the budget. Reads and the setup through mem
        // above are not limited.
        StoppingFileSystem fs(mem);
        std::vector<std::unique_ptr<Pager>> pagers(kFiles.size());
        for (std::size_t f = 0; f < kFiles.size(); ++f)
            EXPECT_TRUE(
                Pager::open(fs, kFiles[f], Access::ReadWrite, Share::DenyNone, false, pagers[f])
                    .ok());
        Status s;
        {
            Transaction t(fs);
            for (auto& p : pagers)
                EXPECT_TRUE(t.logout(*p).ok());
            change(pagers);
            // Only the changing calls made by commit() are counted, not those made by logout or by
            // change().
            const std::uint64_t start = fs.changes();
            fs.stop_after(budget);
            s = t.commit();
            if (calls != nullptr) *calls = fs.changes() - start;
            // Closing the budget before the Transaction and the pagers are destroyed means no
            // write after the stop point reaches the files, as if the process had halted there.
            fs.stop_after(0);
        }
        return s;
    }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
    platform::MemoryFileSystem mem_;
    std::vector<std::vector<std::uint8_t>> initial_;
};

TEST_F(TransactionTest, EveryStopAndCrashLeavesAllFilesBeforeOrAllAfter) {
    std::vector<Records> before, after;
    for (const std::string& f : kFiles)
        before.push_back(view(mem_, f, Access::Read));
    std::uint64_t total = 0;
    {
        platform::MemoryFileSystem mem;
        // A run with no budget gives the committed state and total, the number of changing calls
        // the whole commit makes.
        ASSERT_TRUE(run(mem, initial_, -1, &total).ok());
        for (const std::string& f : kFiles)
            after.push_back(view(mem, f, Access::ReadWrite));
        // The committed files name the transaction; its number is gone from
        // the control file.
        std::unique_ptr<Pager> a;
        ASSERT_TRUE(Pager::open(mem, kFiles[0], Access::Read, Share::DenyNone, false, a).ok());
        Cursor c;
        bool found = false;
        ASSERT_TRUE(a->find_exact(transaction_key(), c, found).ok());
        ASSERT_TRUE(found);
        const auto ref = parse_transaction_data(c.data_view());
        ASSERT_TRUE(ref);
        // With the fixed clock and no other holder of the number, the transaction used exactly the
        // current number.
        EXPECT_EQ(ref->number, transaction_number_now());
        EXPECT_EQ(ref->control_file, kDefaultControlFileSentinel);
        bool holds = true;
        ASSERT_TRUE(control_file_holds(mem, kControl, ref->number, holds).ok());
        EXPECT_FALSE(holds);
    }
    // Makes sure the loop below has many stop points to try.
    ASSERT_GT(total, 20u);

    // A fixed seed makes the random crashes of kind 2 repeat from run to run.
    std::mt19937 rng(99);
    int prepared_everywhere = 0;
    // Kind 0 calls crash(). Kind 1 keeps every pending write. Kind 2 keeps each pending write with
    // probability one half.
    for (int kind = 0; kind < 3; ++kind) {
        bool reached_after = false;
        // k runs up to total, and at total the whole commit gets through. That is why each kind
        // must reach the committed state at least once.
        for (std::uint64_t k = 0; k <= total; ++k) {
            SCOPED_TRACE("stopped after " + std::to_string(k) + " of " + std::to_string(total) +
                         ", crash kind " + std::to_string(kind));
            platform::MemoryFileSystem mem;
            Status s = run(mem, initial_, static_cast<std::int64_t>(k), nullptr);
            if (kind == 0) mem.crash();
            if (kind == 1) mem.crash_keeping([](const platform::PendingWrite&) { return true; });
            if (kind == 2)
                mem.crash_keeping([&](const platform::PendingWrite&) { return rng() % 2 == 0; });
            bool all_announce = true;
            for (const std::string& f : kFiles)
                all_announce = all_announce && announces_shadow(mem, f);
            std::vector<Records> seen;
            for (const std::string& f : kFiles) {
                const std::vector<std::uint8_t> bytes = mem.contents(f);
                seen.push_back(view(mem, f, Access::Read));
                // A reader must recover, if it needs to, without writing to the file.
                EXPECT_EQ(mem.contents(f), bytes) << "a reader changed " << f;
            }
            // Across all three files the records must be all before or all after. A mix of the two
            // fails.
            const bool is_before = seen == before;
            const bool is_after = seen == after;
            EXPECT_TRUE(is_before || is_after) << "the files disagree";
            for (std::size_t f = 0; f < kFiles.size(); ++f)
                EXPECT_EQ(view(mem, kFiles[f], Access::ReadWrite), seen[f]);
            if (is_after) reached_after = true;
            if (kind == 0) {
                // With kind 0, once some stop point yields the committed state, every later stop
                // point must yield it too. A commit that reported failure must leave the old
                // state.
                EXPECT_EQ(is_after, reached_after);
                if (!s.ok()) {
                    EXPECT_TRUE(is_before);
                }
            }
            if (all_announce && kind == 0) {
                // Every file prepared: the control file alone decides. Stopped
                // before it was cleared, or with it gone, all roll back.
                ++prepared_everywhere;
                // The files in mem were already opened read-write above and may have been
                // recovered. A fresh run stopped at the same k gives the untouched crash state to
                // inspect.
                platform::MemoryFileSystem again;
                (void)run(again, initial_, static_cast<std::int64_t>(k), nullptr);
                again.crash();
                bool holds = false;
                ASSERT_TRUE(
                    control_file_holds(again, kControl, transaction_number_now(), holds).ok());
                // While the control file still holds N, the files must read as before. Deleting
                // the control file must make read-write recovery roll every file back as well.
                if (holds) {
                    EXPECT_TRUE(is_before);
                    ASSERT_TRUE(again.remove(kControl).ok());
                    for (std::size_t f = 0; f < kFiles.size(); ++f)
                        EXPECT_EQ(view(again, kFiles[f], Access::ReadWrite), before[f])
                            << "control file missing: roll back";
                }
            }
        }
        EXPECT_TRUE(reached_after);
    }
    EXPECT_GT(prepared_everywhere, 0);
}

TEST_F(TransactionTest, NumberHeldByAnotherTransactionIsNotReused) {
    const std::uint32_t now = transaction_number_now();
    {
        std::unique_ptr<ControlFile> c;
        ASSERT_TRUE(ControlFile::open(mem_, kControl, c).ok());
        bool present = true;
        // The block closes the control file before the transaction opens it, leaving N held as if
        // another transaction were in flight.
        ASSERT_TRUE(c->add(now, present).ok());  // another program's transaction in flight
        EXPECT_FALSE(present);
    }
    std::vector<std::unique_ptr<Pager>> pagers(2);
    Transaction t(mem_);
    for (std::size_t f = 0; f < 2; ++f) {
        ASSERT_TRUE(
            Pager::open(mem_, kFiles[f], Access::ReadWrite, Share::DenyNone, false, pagers[f])
                .ok());
        ASSERT_TRUE(t.logout(*pagers[f]).ok());
        ASSERT_TRUE(pagers[f]->insert(std::string_view("new"), 3).ok());
    }
    ASSERT_TRUE(t.commit().ok());
    // N was taken, so the commit retried with N + 1.
    EXPECT_EQ(t.last_number(), now + 1);
    bool holds = false;
    ASSERT_TRUE(control_file_holds(mem_, kControl, now, holds).ok());
    EXPECT_TRUE(holds) << "the other transaction's number stays";
    ASSERT_TRUE(control_file_holds(mem_, kControl, now + 1, holds).ok());
    EXPECT_FALSE(holds);
    for (auto& p : pagers) {
        // end() released every file, so none stays active after the commit.
        EXPECT_FALSE(p->active());
        EXPECT_EQ(read_all(*p).size(), 302u);  // the empty record is not listed
    }
}

TEST_F(TransactionTest, OneChangedFileCommitsAloneAndRollbackDropsChanges) {
    std::vector<std::unique_ptr<Pager>> pagers(2);
    for (std::size_t f = 0; f < 2; ++f)
        ASSERT_TRUE(
            Pager::open(mem_, kFiles[f], Access::ReadWrite, Share::DenyNone, false, pagers[f])
                .ok());
    {
        Transaction t(mem_);
        for (auto& p : pagers)
            ASSERT_TRUE(t.logout(*p).ok());
        ASSERT_TRUE(pagers[0]->insert(std::string_view("x1"), 2).ok());
        // Inside a transaction, ending the access keeps the change pending instead of committing
        // it.
        ASSERT_TRUE(pagers[0]->end_access().ok());  // held back inside a transaction
        EXPECT_TRUE(pagers[0]->has_changes());
        ASSERT_TRUE(t.commit().ok());
        // Only pagers[0] changed, so commit() took the single-file path and never created the
        // control file.
        EXPECT_FALSE(mem_.exists(kControl)) << "one file needs no control file";
    }
    Cursor c;
    bool found = false;
    ASSERT_TRUE(pagers[0]->find_exact(std::string_view("x1"), c, found).ok());
    EXPECT_TRUE(found);
    ASSERT_TRUE(pagers[0]->end_access().ok());
    {
        Transaction t(mem_);
        for (auto& p : pagers)
            ASSERT_TRUE(t.logout(*p).ok());
        ASSERT_TRUE(pagers[0]->erase(std::string_view("x1")).ok());
        ASSERT_TRUE(pagers[1]->insert(std::string_view("y1"), 2).ok());
        // rollback drops both the erase in file 0 and the insert in file 1.
        t.rollback();
        EXPECT_FALSE(t.active());
    }
    ASSERT_TRUE(pagers[0]->find_exact(std::string_view("x1"), c, found).ok());
    EXPECT_TRUE(found);
    ASSERT_TRUE(pagers[0]->end_access().ok());
    ASSERT_TRUE(pagers[1]->find_exact(std::string_view("y1"), c, found).ok());
    EXPECT_FALSE(found);
    ASSERT_TRUE(pagers[1]->end_access().ok());
    EXPECT_FALSE(pagers[1]->has_changes());
}

TEST_F(TransactionTest, ControlFilesAreListedOnceAndAtMostAHundred) {
    // "/db" and "/DB" are different folders in the memory file system. Their control file names
    // still compare equal, so only one is listed.
    ASSERT_TRUE(mem_.make_directory("/DB").ok());
    std::vector<std::unique_ptr<Pager>> pagers;
    auto open = [&](const std::string& path) -> Pager& {
        pagers.emplace_back();
        EXPECT_TRUE(
            Pager::open(mem_, path, Access::ReadWrite, Share::DenyNone, true, pagers.back()).ok());
        return *pagers.back();
    };
    Transaction t(mem_);
    ASSERT_TRUE(t.logout(open("/db/a.tps")).ok());
    ASSERT_TRUE(t.logout(open("/DB/other.tps")).ok());
    EXPECT_EQ(t.control_files(), std::vector<std::string>{"/db/tps.tcf"});
    // Folders f1..f99 add 99 distinct control files to the one already listed, which makes 100.
    for (int i = 1; i < 100; ++i) {
        const std::string folder = "/f" + std::to_string(i);
        ASSERT_TRUE(mem_.make_directory(folder).ok());
        ASSERT_TRUE(t.logout(open(folder + "/x.tps")).ok());
    }
    EXPECT_EQ(t.control_files().size(), 100u);
    ASSERT_TRUE(mem_.make_directory("/f100").ok());
    // The 101st distinct control file is refused, and that file does not join.
    Status s = t.logout(open("/f100/x.tps"));
    EXPECT_EQ(s.extended_code, 2183);
    t.rollback();
}

TEST_F(TransactionTest, NamedControlFileIsRecordedInTheFiles) {
    ASSERT_TRUE(mem_.make_directory("/ctl").ok());
    std::vector<std::unique_ptr<Pager>> pagers(2);
    Transaction t(mem_);
    t.set_control_file("/ctl/all.tcf");
    for (std::size_t f = 0; f < 2; ++f) {
        ASSERT_TRUE(
            Pager::open(mem_, kFiles[f], Access::ReadWrite, Share::DenyNone, false, pagers[f])
                .ok());
        ASSERT_TRUE(t.logout(*pagers[f]).ok());
        ASSERT_TRUE(pagers[f]->insert(std::string_view("z"), 1).ok());
    }
    // With a process-wide control file set, logout lists no default control files.
    EXPECT_TRUE(t.control_files().empty());
    ASSERT_TRUE(t.commit().ok());
    EXPECT_TRUE(mem_.exists("/ctl/all.tcf"));
    // Both the new control file and the reference record name the configured file. The default
    // control file is never created.
    EXPECT_FALSE(mem_.exists(kControl));
    Cursor c;
    bool found = false;
    ASSERT_TRUE(pagers[1]->find_exact(transaction_key(), c, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(parse_transaction_data(c.data_view())->control_file, "/ctl/all.tcf");
    ASSERT_TRUE(pagers[1]->end_access().ok());
}

TEST(TransactionNumber, IsTheLocalTimeInSeconds) {
    platform::ManualClock clock(platform::LocalDateTime{1970, 1, 2, 0, 0, 1, 50});
    platform::ScopedClock scoped(clock);
    // 1 day * 86400 + 1 second = 86401. The last field of LocalDateTime does not enter the number.
    EXPECT_EQ(transaction_number_now(), 86401u);
    clock.set(platform::LocalDateTime{2026, 12, 13, 10, 20, 30, 0});
    EXPECT_EQ(transaction_number_now(), 1797157230u);
}

TEST(ControlFileNames, DefaultAndComparison) {
    // The default control file sits in the file's own folder, with backslashes written as forward
    // slashes. A bare file name gives a bare control name.
    EXPECT_EQ(default_control_file("/data/books/sby.tps"), "/data/books/tps.tcf");
    EXPECT_EQ(default_control_file("C:\\BOOKS\\SBY.TPS"), "C:/BOOKS/tps.tcf");
    EXPECT_EQ(default_control_file("sby.tps"), "tps.tcf");
    // The default-file sentinel resolves to the file's own folder, and any other name is kept as
    // it is.
    EXPECT_EQ(resolve_control_file("C:\\tpS.TCF", "/d/x.tps"), "/d/tps.tcf");
    EXPECT_EQ(resolve_control_file("/e/own.tcf", "/d/x.tps"), "/e/own.tcf");
    // Names are compared without regard to case or to the kind of separator.
    EXPECT_TRUE(same_control_file("/Data/TPS.TCF", "/data\\tps.tcf"));
    EXPECT_FALSE(same_control_file("/data/tps.tcf", "/data2/tps.tcf"));
}

}  // namespace
}  // namespace fb::tps
