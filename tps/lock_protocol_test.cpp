// The lock layout and retry rules, and the locks an access takes.
#include "tps/lock_protocol.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/memory_file.h"
#include "tps/pager.h"
#include "tps/trace_log.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;

// Fixture over one in-memory file system; each open() returns a separate handle on the same file,
// so byte locks taken through different handles conflict as they would between separate openers.
class LockTest : public ::testing::Test {
  protected:
    // Every call opens a new ReadWrite handle on /f.tps with the given share mode; a failed open
    // is reported through EXPECT_TRUE, not returned.
    std::unique_ptr<platform::File> open(Share share = Share::DenyNone) {
        std::unique_ptr<platform::File> f;
        EXPECT_TRUE(fs_.open("/f.tps", Access::ReadWrite, share, true, f).ok());
        return f;
    }
    // Whether another opener could lock the range now.
    bool free(std::uint64_t offset, std::uint64_t length) {
        // The probe is its own DenyNone handle, so its attempt conflicts with a lock held through
        // any other handle.
        auto probe = open();
        if (!probe->try_lock(offset, length).ok()) return false;
        // Unlocking at once keeps probing side-effect free; a lock left here would make later
        // probes and takes fail.
        EXPECT_TRUE(probe->unlock(offset, length).ok());
        return true;
    }
    platform::MemoryFileSystem fs_;
};

TEST_F(LockTest, ReaderSlotStartsAtTheClockAndMovesOnWhenTaken) {
    // 01:23:20.00 is 500000 hundredths: slot 500000 mod 1023 = 776.
    platform::ManualClock clock(platform::LocalDateTime{2026, 1, 1, 1, 23, 20, 0});
    platform::ScopedClock scoped(clock);
    auto a = open();
    auto b = open();
    // Both lock sets are built under the same manual clock, so both start from slot 776.
    FileLocks first(*a, Share::DenyNone);
    FileLocks second(*b, Share::DenyNone);
    EXPECT_EQ(first.reader_slot(), 776u);
    ASSERT_TRUE(first.take_reader(LockWait::Brief).ok());
    EXPECT_FALSE(free(kLockBase + 776, 1));
    // The second set finds 776 taken and moves on by one, to 777.
    ASSERT_TRUE(second.take_reader(LockWait::Brief).ok());
    EXPECT_EQ(second.reader_slot(), 777u);
    // A commit waits for every reader: the brief attempts fail.
    auto c = open();
    // A brief attempt on the whole slot range fails while any reader holds a slot.
    EXPECT_EQ(take_lock(*c, kLockBase, kReaderSlots, LockWait::Brief).code, Error::AccessDenied);
    first.release_reader();
    second.release_reader();
    FileLocks committer(*c, Share::DenyNone);
    // The commit lock can be taken only now that no slot is held.
    ASSERT_TRUE(committer.take_commit_lock(LockWait::Brief).ok());
    // Now a reader cannot take any slot.
    EXPECT_EQ(first.take_reader(LockWait::Brief).code, Error::AccessDenied);
    committer.release_commit_lock();
    EXPECT_TRUE(free(kLockBase, kReaderSlots));
}

TEST_F(LockTest, SlotWrapsAtTheLastSlot) {
    // 10.22 seconds is 1022 hundredths, and 1022 mod 1023 is 1022, the highest slot; the second
    // set finds it taken and wraps to 0, not 1023.
    platform::ManualClock clock(platform::LocalDateTime{2026, 1, 1, 0, 0, 10, 22});  // 1022
    platform::ScopedClock scoped(clock);
    auto a = open();
    auto b = open();
    FileLocks first(*a, Share::DenyNone);
    FileLocks second(*b, Share::DenyNone);
    ASSERT_EQ(first.reader_slot(), 1022u);
    ASSERT_TRUE(first.take_reader(LockWait::Brief).ok());
    ASSERT_TRUE(second.take_reader(LockWait::Brief).ok());
    EXPECT_EQ(second.reader_slot(), 0u);
}

TEST_F(LockTest, GateHoldsAndModes) {
    auto a = open();
    auto b = open();
    FileLocks one(*a, Share::DenyNone);
    FileLocks two(*b, Share::DenyNone);
    ASSERT_TRUE(one.take_writer_gate(LockWait::Brief).ok());
    // The gate is exclusive: a second handle's brief attempt is denied.
    EXPECT_EQ(two.take_writer_gate(LockWait::Brief).code, Error::AccessDenied);
    // The gate does not touch the reader slots, nor the commit lock.
    ASSERT_TRUE(two.take_reader(LockWait::Brief).ok());
    two.release_reader();
    // This works while one still holds the gate because two released its slot at the line above.
    ASSERT_TRUE(one.take_commit_lock(LockWait::Brief).ok());
    one.release_all();
    EXPECT_TRUE(free(kWriterGate, 1));

    // Holds: one byte per number, counted per number.
    ASSERT_TRUE(one.hold(7, LockWait::Brief).ok());
    ASSERT_TRUE(one.hold(7, LockWait::Brief).ok());
    ASSERT_TRUE(one.hold(9, LockWait::Brief).ok());
    EXPECT_FALSE(free(kHoldBase + 7, 1));
    EXPECT_FALSE(free(kHoldBase + 9, 1));
    EXPECT_TRUE(free(kHoldBase + 8, 1));
    // Another handle is denied while the count on 7 is above zero.
    EXPECT_EQ(two.hold(7, LockWait::Brief).code, Error::AccessDenied);
    one.release_hold(7);
    EXPECT_FALSE(free(kHoldBase + 7, 1));
    one.release_hold(7);
    EXPECT_TRUE(free(kHoldBase + 7, 1));
    {
        // The guard takes the hold when built and releases it when it leaves scope, which the
        // check after the block confirms.
        HoldGuard guard(two, 7, LockWait::Brief);
        ASSERT_TRUE(guard.status().ok());
        EXPECT_FALSE(free(kHoldBase + 7, 1));
    }
    EXPECT_TRUE(free(kHoldBase + 7, 1));
    // release_all also drops hold 9, with no per-number release.
    one.release_all();
    EXPECT_TRUE(free(kHoldBase + 9, 1));
}

// One entry for kinds and numbers: the request names one or the other.
TEST_F(LockTest, ARequestNamingANumberAndAKindIsACheck) {
    auto a = open();
    FileLocks locks(*a, Share::DenyNone);
    // lock_check and unlock_check are the extended codes expected from lock and unlock; a zero
    // lock_check marks a request that must succeed.
    struct Case {
        LockKind kind;
        std::uint32_t number;
        int lock_check;  // 0: the request is sound
        int unlock_check;
        std::uint64_t offset;  // the byte it places
    };
    // A hold (None kind) places its byte at kHoldBase plus the number. The commit lock's checked
    // byte, kLockBase + 5, is just one byte inside the slot range it covers.
    const Case cases[] = {
        {LockKind::None, 12, 0, 0, kHoldBase + 12},
        {LockKind::WriterGate, 0, 0, 0, kWriterGate},
        {LockKind::CommitLock, 0, 0, 0, kLockBase + 5},
        {LockKind::WriterGate, 12, 2328, 2352, 0},
        {LockKind::ReaderSlot, 1, 2328, 2352, 0},
        {LockKind::CommitLock, 7, 2328, 2352, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const Status taken = locks.lock(c.kind, c.number, LockWait::Brief);
        // Unlock runs even when lock failed, so unlock's own check is exercised on the same
        // request.
        const Status given = locks.unlock(c.kind, c.number);
        if (c.lock_check != 0) {
            EXPECT_EQ(taken.code, Error::FileSystemError);
            EXPECT_EQ(taken.extended_code, c.lock_check);
            EXPECT_EQ(given.extended_code, c.unlock_check);
            // A rejected request must leave every byte from kLockBase for 1100 bytes unlocked.
            EXPECT_TRUE(free(kLockBase, 1100)) << "nothing placed";
            continue;
        }
        ASSERT_TRUE(taken.ok());
        ASSERT_TRUE(given.ok());
        // After the unlocked round trip, the lock is taken again so the byte can be probed while
        // held.
        ASSERT_TRUE(locks.lock(c.kind, c.number, LockWait::Brief).ok());
        EXPECT_FALSE(free(c.offset, 1));
        ASSERT_TRUE(locks.unlock(c.kind, c.number).ok());
        EXPECT_TRUE(free(c.offset, 1));
    }
}

// Each failed attempt at a hold's byte is a trace line, when tracing is on.
TEST_F(LockTest, FailedHoldAttemptsAreTraced) {
    auto a = open();
    auto b = open();
    FileLocks one(*a, Share::DenyNone);
    FileLocks two(*b, Share::DenyNone);
    // one holds 3, so every attempt two makes at 3 fails.
    ASSERT_TRUE(one.hold(3, LockWait::Brief).ok());
    std::vector<std::string> lines;
    EXPECT_EQ(two.hold(3, LockWait::Brief).code, Error::AccessDenied);  // tracing off
    set_trace_sink([&](std::string_view line) { lines.emplace_back(line); });
    // With the sink set, this single Brief call is the only failing one, so all three expected
    // lines come from its failed attempts.
    EXPECT_EQ(two.hold(3, LockWait::Brief).code, Error::AccessDenied);
    // A successful hold adds no line.
    ASSERT_TRUE(two.hold(4, LockWait::Brief).ok());
    set_trace_sink({});
    // With the sink cleared, this failure records nothing.
    EXPECT_EQ(two.hold(3, LockWait::Brief).code, Error::AccessDenied);
    // The expected text carries the platform's EAGAIN value in decimal.
    const std::string line = "LockFile failed with error " + std::to_string(EAGAIN);
    EXPECT_EQ(lines, (std::vector<std::string>{line, line, line}));
}

// Under DenyWrite, take_reader and take_writer_gate report success but take no byte, as the
// holds_* checks show; only the commit lock is placed.
TEST_F(LockTest, DenyWriteUsesOnlyTheCommitLock) {
    auto a = open(Share::DenyWrite);
    FileLocks locks(*a, Share::DenyWrite);
    ASSERT_TRUE(locks.take_reader(LockWait::Brief).ok());
    ASSERT_TRUE(locks.take_writer_gate(LockWait::Brief).ok());
    EXPECT_FALSE(locks.holds_reader());
    EXPECT_FALSE(locks.holds_writer_gate());
    ASSERT_TRUE(locks.take_commit_lock(LockWait::Brief).ok());
    EXPECT_TRUE(locks.holds_commit_lock());
    locks.release_all();
}

TEST_F(LockTest, AccessTakesTheGateOrASlotAndEndReleasesIt) {
    std::unique_ptr<Pager> writer;
    ASSERT_TRUE(Pager::open(fs_, "/f.tps", Access::ReadWrite, Share::DenyNone, true, writer).ok());
    // The range is the slots and one byte past them.
    EXPECT_TRUE(free(kLockBase, kReaderSlots + 1)) << "open ends its access";
    // begin_access on a ReadWrite pager takes the writer gate and no reader slot.
    ASSERT_TRUE(writer->begin_access().ok());
    EXPECT_FALSE(free(kWriterGate, 1));
    EXPECT_TRUE(free(kLockBase, kReaderSlots)) << "a writer holds no slot";
    ASSERT_TRUE(writer->insert(std::string_view("a"), 1).ok());
    ASSERT_TRUE(writer->end_access().ok());
    // end_access releases the gate, so the whole range is free again.
    EXPECT_TRUE(free(kLockBase, kReaderSlots + 1));

    // An idle read holds one slot until its access ends.
    Cursor c;
    bool found = false;
    // This find runs with no begin_access and takes a reader slot by itself, keeping it until
    // end_access.
    ASSERT_TRUE(writer->find_exact(std::string_view("a"), c, found).ok());
    EXPECT_TRUE(found);
    EXPECT_FALSE(free(kLockBase, kReaderSlots));
    EXPECT_TRUE(free(kWriterGate, 1));
    ASSERT_TRUE(writer->end_access().ok());
    EXPECT_TRUE(free(kLockBase, kReaderSlots + 1));
}

TEST_F(LockTest, ReaderSeesAnotherWritersCommitAtItsNextAccess) {
    std::unique_ptr<Pager> writer, reader;
    ASSERT_TRUE(Pager::open(fs_, "/f.tps", Access::ReadWrite, Share::DenyNone, true, writer).ok());
    ASSERT_TRUE(writer->begin_access().ok());
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(writer->insert("k" + std::to_string(1000 + i), 5).ok());
    ASSERT_TRUE(writer->end_access().ok());
    // The reader opens only after the writer's access has ended.
    ASSERT_TRUE(Pager::open(fs_, "/f.tps", Access::Read, Share::DenyNone, false, reader).ok());
    Cursor c;
    bool found = false;
    ASSERT_TRUE(reader->find_exact(std::string_view("k1400"), c, found).ok());
    EXPECT_TRUE(found);
    // Ending the reader's access frees its slot; the writer's commit below waits for every slot.
    ASSERT_TRUE(reader->end_access().ok());

    ASSERT_TRUE(writer->begin_access().ok());
    ASSERT_TRUE(writer->erase(std::string_view("k1400")).ok());
    ASSERT_TRUE(writer->insert(std::string_view("k9999"), 5).ok());
    // Ending the writer's access is where the changes become visible to other openers.
    ASSERT_TRUE(writer->end_access().ok());

    // The reader's next call starts a fresh access and checks the file again, rather than
    // answering from what it read before.
    ASSERT_TRUE(reader->find_exact(std::string_view("k1400"), c, found).ok());
    EXPECT_FALSE(found) << "the reader's cache was dropped: the change count moved";
    ASSERT_TRUE(reader->find_exact(std::string_view("k9999"), c, found).ok());
    EXPECT_TRUE(found);
    ASSERT_TRUE(reader->end_access().ok());
}

}  // namespace
}  // namespace fb::tps
