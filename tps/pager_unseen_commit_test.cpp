// Two programs on one file (two pagers on one in-memory file system, deny
// none): no pager ever writes a commit over another one it did not see. A
// read of a never-committed (0-byte) file builds the file's first page in
// memory only; the reader neither commits it at close nor starts a later
// write access from it. A commit whose file holds a header other than the one
// its changes were made on is refused, and a header other than the one last
// seen drops what a program cached, whatever its change count.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"
#include "tps/pager_testing.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;

constexpr const char* kPath = "/shared.tps";

std::unique_ptr<Pager> open_pager(platform::FileSystem& fs, bool create = false) {
    std::unique_ptr<Pager> p;
    EXPECT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, create, p).ok());
    return p;
}

void add(Pager& p, const std::string& key) {
    ASSERT_TRUE(p.begin_access().ok());
    ASSERT_TRUE(p.insert(key + "-data", key.size()).ok()) << key;
    ASSERT_TRUE(p.end_access().ok()) << key;
}

// What a fresh program finds in the file, after checking it is sound.
std::vector<std::string> keys_in_file(platform::FileSystem& fs) {
    auto p = open_pager(fs);
    if (!p) return {};
    IntegrityReport r = check_integrity(*p);
    EXPECT_TRUE(r.ok) << r.fault;
    EXPECT_TRUE(p->end_access().ok());
    std::vector<std::string> out = testing::all_keys(*p);
    EXPECT_TRUE(p->close().ok());
    return out;
}

TEST(PagerUnseenCommit, ReadingANeverCommittedFileWritesNothing) {
    platform::MemoryFileSystem fs;
    auto reader = open_pager(fs, true);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(testing::all_keys(*reader).empty());
    EXPECT_FALSE(reader->has_changes());
    ASSERT_TRUE(reader->close().ok());
    EXPECT_TRUE(fs.contents(kPath).empty());
}

// A program reads the file while it is still empty; another one then makes
// the file's first commits; what the reader does next keeps them.
TEST(PagerUnseenCommit, AnotherProgramsFirstCommitsSurviveAReaderOfTheEmptyFile) {
    enum class Then { Close, Add, ReadThenClose };
    for (Then then : {Then::Close, Then::Add, Then::ReadThenClose}) {
        SCOPED_TRACE(static_cast<int>(then));
        platform::MemoryFileSystem fs;
        auto reader = open_pager(fs, true);
        auto writer = open_pager(fs, true);
        ASSERT_TRUE(reader && writer);

        Cursor c;
        bool found = true;
        ASSERT_TRUE(reader->first(c, found).ok());
        EXPECT_FALSE(found);
        ASSERT_TRUE(reader->end_access().ok());

        for (const char* k : {"w1", "w2", "w3"})
            add(*writer, k);
        ASSERT_TRUE(writer->close().ok());

        std::vector<std::string> expected = {"w1", "w2", "w3"};
        switch (then) {
            case Then::Close:
                break;
            case Then::ReadThenClose:
                EXPECT_EQ(testing::all_keys(*reader), expected);
                break;
            case Then::Add:
                add(*reader, "r1");
                expected.insert(expected.begin(), "r1");
                break;
        }
        ASSERT_TRUE(reader->close().ok());
        EXPECT_EQ(keys_in_file(fs), expected);
    }
}

// The header at offset 0 is replaced behind an active writer's back (by a
// program that ignores the locks, or a copy put back over the file): its
// commit is refused and the file keeps what is there.
TEST(PagerUnseenCommit, CommitOverAHeaderItNeverSawIsRefused) {
    platform::MemoryFileSystem fs;
    auto writer = open_pager(fs, true);
    ASSERT_TRUE(writer);
    add(*writer, "a1");

    // Another file's image, committed elsewhere.
    {
        std::unique_ptr<Pager> other;
        ASSERT_TRUE(
            Pager::open(fs, "/other.tps", Access::ReadWrite, Share::DenyNone, true, other).ok());
        for (const char* k : {"b1", "b2"})
            add(*other, k);
        ASSERT_TRUE(other->close().ok());
    }
    const std::vector<std::uint8_t> image = fs.contents("/other.tps");

    ASSERT_TRUE(writer->begin_access().ok());
    ASSERT_TRUE(writer->insert(std::string("a2-data"), 2).ok());
    ASSERT_TRUE(fs.set_contents(kPath, image).ok());
    const Status s = writer->end_access();
    EXPECT_EQ(s.code, Error::FileSystemError);
    EXPECT_EQ(s.extended_code, 1143);
    EXPECT_FALSE(writer->has_changes());
    EXPECT_EQ(fs.contents(kPath), image);
    ASSERT_TRUE(writer->close().ok());
    EXPECT_EQ(keys_in_file(fs), (std::vector<std::string>{"b1", "b2"}));
}

// An older copy of the file is put back while two programs have it open (its
// change count is lower than the one they last saw): both drop what they
// cached, read the copy, and a commit adds to it.
TEST(PagerUnseenCommit, AnOlderCopyPutBackIsWhatProgramsThatHadTheFileOpenSee) {
    platform::MemoryFileSystem fs;
    auto writer = open_pager(fs, true);
    ASSERT_TRUE(writer);
    add(*writer, "a1");
    const std::vector<std::uint8_t> older = fs.contents(kPath);
    for (const char* k : {"a2", "a3"})
        add(*writer, k);
    auto reader = open_pager(fs);
    ASSERT_TRUE(reader);
    EXPECT_EQ(testing::all_keys(*reader), (std::vector<std::string>{"a1", "a2", "a3"}));

    ASSERT_TRUE(fs.set_contents(kPath, older).ok());
    EXPECT_EQ(testing::all_keys(*reader), std::vector<std::string>{"a1"});
    add(*writer, "w1");
    EXPECT_EQ(testing::all_keys(*reader), (std::vector<std::string>{"a1", "w1"}));
    ASSERT_TRUE(reader->close().ok());
    ASSERT_TRUE(writer->close().ok());
    EXPECT_EQ(keys_in_file(fs), (std::vector<std::string>{"a1", "w1"}));
}

}  // namespace
}  // namespace fb::tps
