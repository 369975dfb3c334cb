/*
 * Checks that the memory file system keeps the rules its header promises. Folders must exist, and
 * a name is either a file or a folder. A crash keeps only flushed content, or a chosen subset of
 * pending writes. Open File objects die in a crash, and their locks and sharing go with them.
 * Injected write and flush failures behave as described, and a File can outlive its file system.
 */
#include "platform/memory_file.h"

#include <gtest/gtest.h>

#include <string>

namespace fb::platform {
namespace {

// Turns text into the byte vector that contents() returns, so expectations compare like with like.
std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

class MemoryFileTest : public ::testing::Test {
  protected:
    // Tests create their files under /d, because creating a file whose folder is missing fails
    // with code 3.
    void SetUp() override { ASSERT_TRUE(fs.make_directory("/d").ok()); }

    // Uses EXPECT, not ASSERT, since gtest's ASSERT macros only work in functions returning void;
    // a failed open returns null and the caller's next use shows it.
    std::unique_ptr<File> open_rw(const std::string& path) {
        std::unique_ptr<File> f;
        EXPECT_TRUE(fs.open(path, Access::ReadWrite, Share::DenyNone, true, f).ok());
        return f;
    }

    MemoryFileSystem fs;
};

TEST_F(MemoryFileTest, FoldersMustExistAndNamesAreFilesOrFolders) {
    std::unique_ptr<File> f;
    // /e does not exist yet, so the create fails with code 3 rather than making the folder.
    EXPECT_EQ(fs.open("/e/x.dat", Access::ReadWrite, Share::DenyNone, true, f).code, 3);
    ASSERT_TRUE(fs.make_directory("\\e\\f\\g").ok());  // makes the missing parents too
    EXPECT_TRUE(fs.is_directory("/e/f"));
    EXPECT_TRUE(fs.open("/e/f/g/x.dat", Access::ReadWrite, Share::DenyNone, true, f).ok());
    f.reset();
    // A name already used by a file cannot become a folder, nor can a path through it, and a
    // folder cannot be opened as a file: each gives code 5.
    EXPECT_EQ(fs.make_directory("/e/f/g/x.dat").code, 5);
    EXPECT_EQ(fs.make_directory("/e/f/g/x.dat/h").code, 5);
    EXPECT_EQ(fs.open("/e/f", Access::Read, Share::DenyNone, false, f).code, 5);
    // The working folder always exists.
    EXPECT_TRUE(fs.open("rel.dat", Access::ReadWrite, Share::DenyNone, true, f).ok());
    EXPECT_TRUE(fs.exists("rel.dat"));
}

TEST_F(MemoryFileTest, CrashKeepsWhatWasFlushedAndDropsTheRest) {
    auto f = open_rw("/d/a.dat");
    ASSERT_TRUE(f->write(0, "durable", 7).ok());
    ASSERT_TRUE(f->flush().ok());
    ASSERT_TRUE(f->write(0, "DUR", 3).ok());
    ASSERT_TRUE(f->write(20, "tail", 4).ok());
    auto other = open_rw("/d/b.dat");
    ASSERT_TRUE(other->write(0, "never flushed", 13).ok());
    // Three are pending: the two writes to a.dat after its flush and the one to b.dat.
    EXPECT_EQ(fs.pending_writes().size(), 3u);

    fs.crash();

    EXPECT_EQ(fs.contents("/d/a.dat"), bytes("durable"));
    EXPECT_TRUE(fs.exists("/d/b.dat"));  // creating it was durable, its content was not
    EXPECT_TRUE(fs.contents("/d/b.dat").empty());
    EXPECT_TRUE(fs.pending_writes().empty());
    EXPECT_EQ(fs.open_count(), 0u);
}

TEST_F(MemoryFileTest, CrashKeepingASubsetAppliesThoseWritesInOrder) {
    auto f = open_rw("/d/a.dat");
    ASSERT_TRUE(f->write(0, "0123456789", 10).ok());
    ASSERT_TRUE(f->flush().ok());
    ASSERT_TRUE(f->write(0, "AA", 2).ok());  // kept
    ASSERT_TRUE(f->write(4, "BB", 2).ok());  // dropped
    ASSERT_TRUE(f->truncate(8).ok());        // kept
    ASSERT_TRUE(f->write(1, "C", 1).ok());   // kept, after the first
    auto pending = fs.pending_writes();
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending[0].path, "/d/a.dat");
    EXPECT_EQ(pending[2].kind, PendingWrite::Kind::Truncate);
    const std::uint64_t dropped = pending[1].sequence;

    fs.crash_keeping([&](const PendingWrite& w) { return w.sequence != dropped; });

    // Traced: the durable image is 0123456789. AA at 0 gives AA23456789, and the dropped BB is
    // skipped. Truncating to 8 gives AA234567, and C at 1 gives AC234567.
    EXPECT_EQ(fs.contents("/d/a.dat"), bytes("AC234567"));
}

TEST_F(MemoryFileTest, FlushOfAnyOpenMakesTheWholeFileDurable) {
    auto writer = open_rw("/d/a.dat");
    auto other = open_rw("/d/a.dat");
    ASSERT_TRUE(writer->write(0, "abc", 3).ok());
    // other never wrote, yet its flush makes writer's bytes durable, because a flush covers the
    // whole file.
    ASSERT_TRUE(other->flush().ok());
    fs.crash();
    EXPECT_EQ(fs.contents("/d/a.dat"), bytes("abc"));
}

TEST_F(MemoryFileTest, OpenFilesDieInACrashAndTheirLocksAndSharingGoWithThem) {
    auto f = open_rw("/d/a.dat");
    ASSERT_TRUE(f->try_lock(0x80000000ull, 1023).ok());
    std::unique_ptr<File> exclusive;
    ASSERT_TRUE(fs.open("/d/b.dat", Access::ReadWrite, Share::DenyAll, true, exclusive).ok());

    fs.crash();

    char buf[4];
    std::size_t got = 0;
    std::uint64_t size = 0;
    EXPECT_FALSE(f->read(0, buf, 4, got).ok());
    EXPECT_FALSE(f->write(0, "x", 1).ok());
    EXPECT_FALSE(f->size(size).ok());
    EXPECT_FALSE(f->truncate(0).ok());
    EXPECT_FALSE(f->flush().ok());
    EXPECT_FALSE(f->try_lock(0, 1).ok());
    EXPECT_FALSE(f->unlock(0x80000000ull, 1023).ok());

    auto again = open_rw("/d/a.dat");
    ASSERT_TRUE(again);
    // The dead File's lock on this range is gone, so a new open can take it; likewise the DenyAll
    // sharing on b.dat no longer blocks the open below.
    EXPECT_TRUE(again->try_lock(0x80000000ull, 1023).ok());
    EXPECT_TRUE(open_rw("/d/b.dat"));
    f.reset();  // destroying a dead file is harmless
    exclusive.reset();
    // Only again is counted: the b.dat File opened above was a temporary destroyed at once, and f
    // and exclusive were already dead.
    EXPECT_EQ(fs.open_count(), 1u);
}

TEST_F(MemoryFileTest, InjectedWriteFailureChangesNothing) {
    auto f = open_rw("/d/a.dat");
    ASSERT_TRUE(f->write(0, "abc", 3).ok());
    const auto before = fs.write_count();
    fs.fail_write(2);
    EXPECT_TRUE(f->write(3, "d", 1).ok());
    IoStatus st = f->write(4, "e", 1);
    EXPECT_EQ(st.code, IoStatus::kIoError);
    EXPECT_EQ(st.sys_errno, EIO);
    EXPECT_TRUE(f->write(4, "f", 1).ok());  // once only
    // All three calls are counted, the failed one included; the failed e left no byte, so f lands
    // at offset 4.
    EXPECT_EQ(fs.write_count(), before + 3);
    EXPECT_EQ(fs.contents("/d/a.dat"), bytes("abcdf"));
}

TEST_F(MemoryFileTest, StickyFailureLastsUntilCleared) {
    auto f = open_rw("/d/a.dat");
    fs.fail_write(1, true, ENOSPC);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f->write(0, "x", 1).sys_errno, ENOSPC);
    fs.clear_faults();
    EXPECT_TRUE(f->write(0, "x", 1).ok());
}

TEST_F(MemoryFileTest, InjectedFlushFailureLeavesWritesPending) {
    auto f = open_rw("/d/a.dat");
    ASSERT_TRUE(f->write(0, "abc", 3).ok());
    const auto before = fs.flush_count();
    fs.fail_flush(1);
    EXPECT_EQ(f->flush().code, IoStatus::kIoError);
    EXPECT_EQ(fs.flush_count(), before + 1);
    EXPECT_EQ(fs.pending_writes().size(), 1u);
    // The write stayed pending after the failed flush, so the crash drops it and leaves the
    // durably created file empty.
    fs.crash();
    EXPECT_TRUE(fs.contents("/d/a.dat").empty());
}

TEST_F(MemoryFileTest, FilesMayOutliveTheFileSystem) {
    std::unique_ptr<File> f;
    {
        MemoryFileSystem local;
        ASSERT_TRUE(local.open("x.dat", Access::ReadWrite, Share::DenyNone, true, f).ok());
    }
    // The write must still succeed after local is gone, since a File may outlive its
    // MemoryFileSystem.
    EXPECT_TRUE(f->write(0, "x", 1).ok());
}

}  // namespace
}  // namespace fb::platform
