// Behaviour every FileSystem must share, run against the in-memory one and the
// operating system's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory_file.h"
#include "platform/posix_file.h"

namespace fb::platform {
namespace {

// A file system with an empty folder to work in.
struct Sandbox {
    // The fixture owns a sandbox through unique_ptr, so this virtual destructor is what lets
    // PosixSandbox delete its folder.
    virtual ~Sandbox() = default;
    virtual FileSystem& fs() = 0;
    virtual std::string root() = 0;  // no trailing separator
    virtual void make_dir(const std::string& path) = 0;
};

// Each test builds a fresh MemoryFileSystem, and /sandbox is made so every test path has an
// existing parent folder.
struct MemorySandbox : Sandbox {
    MemoryFileSystem mem;
    MemorySandbox() { EXPECT_TRUE(mem.make_directory("/sandbox").ok()); }
    FileSystem& fs() override { return mem; }
    std::string root() override { return "/sandbox"; }
    void make_dir(const std::string& path) override { EXPECT_TRUE(mem.make_directory(path).ok()); }
};

struct PosixSandbox : Sandbox {
    std::string dir;
    PosixSandbox() {
        // mkdtemp replaces the trailing XXXXXX of the template in place and creates the folder, so
        // dir takes the filled-in name.
        std::string tmpl = (std::filesystem::temp_directory_path() / "fbfsXXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        EXPECT_NE(made, nullptr);
        dir = tmpl;
    }
    // Removes the folder together with whatever files the test left in it.
    ~PosixSandbox() override { std::filesystem::remove_all(dir); }
    // The operating system's file system is one shared object; tests stay apart only through their
    // unique folders.
    FileSystem& fs() override { return os_file_system(); }
    std::string root() override { return dir; }
    void make_dir(const std::string& path) override { EXPECT_EQ(::mkdir(path.c_str(), 0700), 0); }
};

using SandboxFactory = std::function<std::unique_ptr<Sandbox>()>;

class FileSystemTest : public ::testing::TestWithParam<SandboxFactory> {
  protected:
    // The parameter is a factory, so every test body gets its own new sandbox and runs once per
    // instantiation below.
    void SetUp() override { box_ = GetParam()(); }
    FileSystem& fs() { return box_->fs(); }
    std::string path(const std::string& name) { return box_->root() + "/" + name; }

    // Defaults create the file if missing, read-write and unshared. On failure it records the code
    // and errno and returns the empty pointer, so callers can ASSERT on it.
    std::unique_ptr<File> open(const std::string& name, Access access = Access::ReadWrite,
                               Share share = Share::DenyNone, bool create = true) {
        std::unique_ptr<File> f;
        IoStatus st = fs().open(path(name), access, share, create, f);
        EXPECT_TRUE(st.ok()) << name << " code " << st.code << " errno " << st.sys_errno;
        return f;
    }

    // Asks for the whole size in one read from offset 0 and trims to what came back.
    static std::string read_all(File& f) {
        std::uint64_t size = 0;
        EXPECT_TRUE(f.size(size).ok());
        std::string out(size, '\0');
        std::size_t got = 0;
        EXPECT_TRUE(f.read(0, out.data(), out.size(), got).ok());
        out.resize(got);
        return out;
    }

    std::unique_ptr<Sandbox> box_;
};

TEST_P(FileSystemTest, ReadWriteSizeTruncateFlush) {
    auto f = open("a.dat");
    ASSERT_TRUE(f);
    // Starts at 1 so a size() that never writes out cannot pass the check for 0.
    std::uint64_t size = 1;
    ASSERT_TRUE(f->size(size).ok());
    EXPECT_EQ(size, 0u);

    ASSERT_TRUE(f->write(0, "hello", 5).ok());
    // "hello" fills bytes 0 to 4, so bytes 5 to 7 read as zeros and the size becomes 10.
    ASSERT_TRUE(f->write(8, "XY", 2).ok());  // leaves a gap of zeros
    ASSERT_TRUE(f->size(size).ok());
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(read_all(*f), std::string("hello\0\0\0XY", 10));

    ASSERT_TRUE(f->write(1, "EL", 2).ok());  // overwrite in place
    // After the overwrite the content is "hELlo", three zeros, "XY"; truncating to 4 keeps "hELl".
    ASSERT_TRUE(f->truncate(4).ok());
    ASSERT_TRUE(f->flush().ok());
    EXPECT_EQ(read_all(*f), "hELl");
    ASSERT_TRUE(f->truncate(6).ok());  // growing fills with zeros
    EXPECT_EQ(read_all(*f), std::string("hELl\0\0", 6));
}

TEST_P(FileSystemTest, ShortReadAtEndOfFileIsNotAnError) {
    auto f = open("a.dat");
    ASSERT_TRUE(f->write(0, "abcdef", 6).ok());
    char buf[16] = {};
    // Starts at 99 so the test sees read() set the count itself.
    std::size_t got = 99;
    // Offset 4 of a 6-byte file with a 16-byte buffer gives the 2 remaining bytes.
    ASSERT_TRUE(f->read(4, buf, sizeof buf, got).ok());
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(buf, got), "ef");
    ASSERT_TRUE(f->read(6, buf, sizeof buf, got).ok());
    EXPECT_EQ(got, 0u);
    ASSERT_TRUE(f->read(1000, buf, sizeof buf, got).ok());
    EXPECT_EQ(got, 0u);
}

// No flush happens: the second open must see the first's write straight away.
TEST_P(FileSystemTest, WritesAreSeenThroughAnotherOpenOfTheSameFile) {
    auto a = open("a.dat");
    auto b = open("a.dat");
    ASSERT_TRUE(a->write(0, "shared", 6).ok());
    EXPECT_EQ(read_all(*b), "shared");
}

TEST_P(FileSystemTest, OpenErrorsTellMissingFileFromMissingFolder) {
    std::unique_ptr<File> f;
    // The folder of none.dat exists, so code 2; nodir does not, so code 3, with or without create.
    EXPECT_EQ(fs().open(path("none.dat"), Access::Read, Share::DenyNone, false, f).code, 2);
    EXPECT_EQ(fs().open(path("nodir/none.dat"), Access::Read, Share::DenyNone, false, f).code, 3);
    EXPECT_EQ(fs().open(path("nodir/none.dat"), Access::ReadWrite, Share::DenyNone, true, f).code,
              3);
    // A failed open leaves the out pointer empty.
    EXPECT_FALSE(f);
    EXPECT_FALSE(fs().exists(path("none.dat")));
    EXPECT_FALSE(fs().exists(path("nodir")));
}

TEST_P(FileSystemTest, BackslashSeparatesFolders) {
    box_->make_dir(path("sub"));
    auto f = open("sub\\b.dat");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->write(0, "x", 1).ok());
    f.reset();
    EXPECT_TRUE(fs().exists(path("sub/b.dat")));
    EXPECT_TRUE(fs().is_directory(path("sub")));
    // A trailing backslash is dropped like a trailing slash.
    EXPECT_TRUE(fs().is_directory(path("sub\\")));
    EXPECT_FALSE(fs().is_directory(path("sub/b.dat")));
    std::string with_backslashes = path("sub/b.dat");
    for (auto& c : with_backslashes)
        if (c == '/') c = '\\';
    EXPECT_TRUE(fs().exists(with_backslashes));
}

TEST_P(FileSystemTest, ReadOnlyOpenRefusesWrites) {
    // Creates the file and closes it, so the read-only open below finds it without create.
    open("a.dat").reset();
    auto f = open("a.dat", Access::Read, Share::DenyNone, false);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write(0, "x", 1).code, 5);
    EXPECT_EQ(f->truncate(0).code, 5);
}

TEST_P(FileSystemTest, LocksExcludeOtherOpenFilesAndOverlapsOnTheSameOne) {
    auto a = open("a.dat");
    auto b = open("a.dat");
    const std::uint64_t base = 0x80000000ull;
    ASSERT_TRUE(a->try_lock(base + 5, 1).ok());
    EXPECT_EQ(b->try_lock(base + 5, 1).code, 5);
    EXPECT_EQ(b->try_lock(base, 1023).code, 5);  // covers a's byte
    EXPECT_TRUE(b->try_lock(base + 6, 1).ok());  // the neighbour is free
    // b now holds base + 6, so a is refused there like any other open file.
    EXPECT_EQ(a->try_lock(base + 6, 1).code, 5);
    // The same open file cannot lock a range overlapping its own either.
    EXPECT_EQ(a->try_lock(base, 1023).code, 5);
    // Unlock names exactly a range that was locked.
    EXPECT_FALSE(a->unlock(base + 4, 3).ok());
    ASSERT_TRUE(a->unlock(base + 5, 1).ok());
    EXPECT_TRUE(b->try_lock(base + 5, 1).ok());
    // a already gave base + 5 back and b holds it now, so a has nothing there to unlock.
    EXPECT_FALSE(a->unlock(base + 5, 1).ok());
    // Closing an open file frees its locks.
    b.reset();
    // b held base + 5 and base + 6; with both freed, the whole range is open to a.
    EXPECT_TRUE(a->try_lock(base, 1023).ok());
}

// A lock test answers as a take would (another open file's lock and an
// overlap with the same file's own both refuse) and places nothing.
TEST_P(FileSystemTest, LockTestsAnswerAsATakeWouldAndPlaceNothing) {
    auto a = open("a.dat");
    auto b = open("a.dat");
    const std::uint64_t base = 0x80000000ull;
    ASSERT_TRUE(a->try_lock(base + 5, 1).ok());
    // Each probe names the file asked, the range and the code a take would return while a holds
    // base + 5.
    struct Probe {
        const char* name;
        File* file;
        std::uint64_t offset, length;
        int code;
    };
    const Probe probes[] = {
        {"another file's byte", b.get(), base + 5, 1, 5},
        {"a range over another file's byte", b.get(), base, 1023, 5},
        {"a free neighbour", b.get(), base + 6, 1, 0},
        {"the file's own byte", a.get(), base + 5, 1, 5},
        {"a free byte of its own file", a.get(), base + 6, 1, 0},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.file->test_lock(p.offset, p.length).code, p.code);
        // Nothing was placed: the take answers the same, and is undone.
        const IoStatus taken = p.file->try_lock(p.offset, p.length);
        EXPECT_EQ(taken.code, p.code);
        // Undoing a successful take keeps later probes seeing only a's byte at base + 5.
        if (taken.ok()) {
            ASSERT_TRUE(p.file->unlock(p.offset, p.length).ok());
        }
    }
    // The probe of a's own free neighbour was taken and undone, so a holds nothing there.
    EXPECT_FALSE(a->unlock(base + 6, 1).ok());
    ASSERT_TRUE(a->unlock(base + 5, 1).ok());
    // With a's byte released, b may now take any part of the range.
    EXPECT_TRUE(b->test_lock(base + 5, 1).ok());
    EXPECT_TRUE(b->test_lock(base, 1023).ok());
}

TEST_P(FileSystemTest, LocksExcludeBetweenThreads) {
    auto a = open("a.dat");
    auto b = open("a.dat");
    const std::uint64_t byte = 0x80000000ull + 1023;
    int a_wins = 0, b_wins = 0;
    for (int round = 0; round < 200; ++round) {
        bool got_a = false, got_b = false;
        // Both threads race for the same byte through different open files; the lock check and the
        // take must act as one step, or both could win.
        std::thread ta([&] { got_a = a->try_lock(byte, 1).ok(); });
        std::thread tb([&] { got_b = b->try_lock(byte, 1).ok(); });
        ta.join();
        tb.join();
        // Exactly one may win each round; the winner unlocks below so the next round starts with
        // the byte free.
        ASSERT_NE(got_a, got_b) << "round " << round;
        if (got_a) {
            ++a_wins;
            ASSERT_TRUE(a->unlock(byte, 1).ok());
        } else {
            ++b_wins;
            ASSERT_TRUE(b->unlock(byte, 1).ok());
        }
    }
    EXPECT_EQ(a_wins + b_wins, 200);
}

// Which second open succeeds while a first one is held, for every pair.
TEST_P(FileSystemTest, ShareModeConflicts) {
    struct Mode {
        Access access;
        Share share;
        const char* name;
    };
    const Mode modes[] = {
        {Access::Read, Share::DenyNone, "R/none"}, {Access::ReadWrite, Share::DenyNone, "RW/none"},
        {Access::Read, Share::DenyWrite, "R/dw"},  {Access::ReadWrite, Share::DenyWrite, "RW/dw"},
        {Access::Read, Share::DenyRead, "R/dr"},   {Access::ReadWrite, Share::DenyRead, "RW/dr"},
        {Access::Read, Share::DenyAll, "R/all"},   {Access::ReadWrite, Share::DenyAll, "RW/all"},
    };
    // allowed[first][second]
    const bool allowed[8][8] = {
        //  R/n    RW/n   R/dw   RW/dw  R/dr   RW/dr  R/all  RW/all
        {true, true, true, true, false, false, false, false},      // R/none
        {true, true, false, false, false, false, false, false},    // RW/none
        {true, false, true, false, false, false, false, false},    // R/dw
        {true, false, false, false, false, false, false, false},   // RW/dw
        {false, false, false, false, false, false, false, false},  // R/dr
        {false, false, false, false, false, false, false, false},  // RW/dr
        {false, false, false, false, false, false, false, false},  // R/all
        {false, false, false, false, false, false, false, false},  // RW/all
    };
    // Creates a.dat, so the opens below need no create.
    open("a.dat").reset();
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            // Declared inside the loop, so both opens close before the next pair is tried.
            std::unique_ptr<File> first, second;
            ASSERT_TRUE(
                fs().open(path("a.dat"), modes[i].access, modes[i].share, false, first).ok());
            IoStatus st = fs().open(path("a.dat"), modes[j].access, modes[j].share, false, second);
            EXPECT_EQ(st.ok(), allowed[i][j]) << modes[i].name << " then " << modes[j].name;
            if (!st.ok()) {
                EXPECT_EQ(st.code, 5);
                EXPECT_FALSE(second);
            }
        }
    }
    // Once the holder closes, the file opens in any mode.
    std::unique_ptr<File> f;
    EXPECT_TRUE(fs().open(path("a.dat"), Access::ReadWrite, Share::DenyAll, false, f).ok());
}

TEST_P(FileSystemTest, RemoveRenameCopy) {
    {
        auto f = open("a.dat");
        ASSERT_TRUE(f->write(0, "abc", 3).ok());
        ASSERT_TRUE(f->flush().ok());
        // An open file can be neither removed nor renamed.
        EXPECT_EQ(fs().remove(path("a.dat")).code, 5);
        EXPECT_EQ(fs().rename(path("a.dat"), path("b.dat")).code, 5);
    }
    // The block above closed a.dat, so copy and rename now succeed.
    ASSERT_TRUE(fs().copy(path("a.dat"), path("c.dat")).ok());
    ASSERT_TRUE(fs().rename(path("a.dat"), path("b.dat")).ok());
    EXPECT_FALSE(fs().exists(path("a.dat")));
    EXPECT_EQ(read_all(*open("b.dat", Access::Read, Share::DenyNone, false)), "abc");
    EXPECT_EQ(read_all(*open("c.dat", Access::Read, Share::DenyNone, false)), "abc");
    // Rename does not replace an existing file.
    EXPECT_EQ(fs().rename(path("b.dat"), path("c.dat")).code, 5);
    // Copy replaces its target.
    {
        auto f = open("b.dat");
        ASSERT_TRUE(f->write(0, "XYZW", 4).ok());
        ASSERT_TRUE(f->flush().ok());
    }
    ASSERT_TRUE(fs().copy(path("b.dat"), path("c.dat")).ok());
    EXPECT_EQ(read_all(*open("c.dat", Access::Read, Share::DenyNone, false)), "XYZW");

    // Code 2 when the named file is missing from an existing folder, 3 when its folder is missing;
    // a missing target folder gives 3 for rename and copy too.
    EXPECT_EQ(fs().remove(path("none.dat")).code, 2);
    EXPECT_EQ(fs().remove(path("nodir/none.dat")).code, 3);
    EXPECT_EQ(fs().rename(path("none.dat"), path("x.dat")).code, 2);
    EXPECT_EQ(fs().rename(path("b.dat"), path("nodir/x.dat")).code, 3);
    EXPECT_EQ(fs().copy(path("none.dat"), path("x.dat")).code, 2);
    EXPECT_EQ(fs().copy(path("b.dat"), path("nodir/x.dat")).code, 3);
    ASSERT_TRUE(fs().remove(path("b.dat")).ok());
    EXPECT_FALSE(fs().exists(path("b.dat")));
}

TEST_P(FileSystemTest, TemporaryFilesAreSeparateNamelessAndGoWhenClosed) {
    std::unique_ptr<File> a, b;
    ASSERT_TRUE(fs().open_temporary(box_->root(), a).ok());
    ASSERT_TRUE(fs().open_temporary(box_->root(), b).ok());
    ASSERT_TRUE(a->write(0, "first", 5).ok());
    // Writing at 3 in an empty file leaves three zero bytes before "second".
    ASSERT_TRUE(b->write(3, "second", 6).ok());
    EXPECT_EQ(read_all(*a), "first");
    EXPECT_EQ(read_all(*b), std::string(3, '\0') + "second");
    // With no name, nothing shows up in the sandbox folder while both files are open.
    if (auto* posix = dynamic_cast<PosixSandbox*>(box_.get())) {
        EXPECT_TRUE(std::filesystem::is_empty(posix->dir)) << "a temporary file has no name";
    }
    if (auto* memory = dynamic_cast<MemorySandbox*>(box_.get())) {
        // Temporary files count as open handles, and closing them leaves none.
        EXPECT_EQ(memory->mem.open_count(), 2u);
        a.reset();
        b.reset();
        EXPECT_EQ(memory->mem.open_count(), 0u);
    }
    std::unique_ptr<File> c;
    // A missing folder is refused and c stays empty.
    EXPECT_FALSE(fs().open_temporary(path("nodir"), c).ok());
    EXPECT_EQ(c, nullptr);
}

// Runs every test above against the in-memory file system.
INSTANTIATE_TEST_SUITE_P(Memory, FileSystemTest,
                         ::testing::Values(SandboxFactory([]() -> std::unique_ptr<Sandbox> {
                             return std::make_unique<MemorySandbox>();
                         })));
// Runs them again against the operating system's, each test in its own temporary folder.
INSTANTIATE_TEST_SUITE_P(Posix, FileSystemTest,
                         ::testing::Values(SandboxFactory([]() -> std::unique_ptr<Sandbox> {
                             return std::make_unique<PosixSandbox>();
                         })));

}  // namespace
}  // namespace fb::platform
