/*
 * Tests the POSIX file system's byte-range locks and share modes between processes. The fixture
 * makes a fresh temporary folder holding one empty file, and Child forks a process that holds that
 * file open. A Child's constructor returns only after the child has reported whether its open and
 * its optional lock worked. Its destructor releases the child and waits for it to end, so the
 * scope of a Child is exactly how long the child holds its file and locks. Code 5 is the conflict
 * result that the file system returns.
 */
#include "platform/posix_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fb::platform {
namespace {

class PosixFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fbposixXXXXXX").string();
        // mkdtemp rewrites the XXXXXX in tmpl's own buffer, so tmpl then names the created folder.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        file_ = dir_ + "/a.dat";
        std::unique_ptr<File> f;
        // Only this open creates the file; the tests' later opens pass create=false and rely on it
        // existing.
        ASSERT_TRUE(os_file_system().open(file_, Access::ReadWrite, Share::DenyNone, true, f).ok());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string dir_, file_;
};

// A child process opens the file in a mode, optionally locks a range, tells
// the parent, and holds everything until the parent writes to it.
class Child {
  public:
    Child(const std::string& path, Access access, Share share, std::uint64_t lock_offset,
          std::uint64_t lock_length) {
        EXPECT_EQ(::pipe(to_parent_), 0);
        EXPECT_EQ(::pipe(to_child_), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            std::unique_ptr<File> f;
            char ok = os_file_system().open(path, access, share, false, f).ok() ? '1' : '0';
            // A lock_length of 0 means the child only opens the file and takes no lock.
            if (ok == '1' && lock_length)
                ok = f->try_lock(lock_offset, lock_length).ok() ? '1' : '0';
            (void)!::write(to_parent_[1], &ok, 1);
            char c;
            (void)!::read(to_child_[0], &c, 1);
            ::_exit(0);
        }
        char ok = 0;
        // Blocks until the child has written its result, so the parent checks only after the child
        // holds its locks.
        EXPECT_EQ(::read(to_parent_[0], &ok, 1), 1);
        ready_ = ok == '1';
    }
    // The byte unblocks the child's read; waitpid then waits until the child has exited and its
    // locks are freed.
    ~Child() {
        char c = 'x';
        (void)!::write(to_child_[1], &c, 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        for (int fd : {to_parent_[0], to_parent_[1], to_child_[0], to_child_[1]})
            ::close(fd);
    }
    bool ready() const { return ready_; }

  private:
    int to_parent_[2] = {-1, -1};
    int to_child_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST_F(PosixFileTest, LocksExcludeAnotherProcessUntilItEnds) {
    const std::uint64_t commit = 0x80000000ull;
    std::unique_ptr<File> f;
    ASSERT_TRUE(os_file_system().open(file_, Access::ReadWrite, Share::DenyNone, false, f).ok());
    {
        Child child(file_, Access::ReadWrite, Share::DenyNone, commit + 7, 1);
        ASSERT_TRUE(child.ready());
        EXPECT_EQ(f->test_lock(commit + 7, 1).code, 5);
        // The range commit to commit+1022 overlaps the child's byte at commit+7, so both the test
        // and the lock conflict.
        EXPECT_EQ(f->test_lock(commit, 1023).code, 5);
        EXPECT_EQ(f->try_lock(commit, 1023).code, 5);
        EXPECT_EQ(f->try_lock(commit + 7, 1).code, 5);
        // Bytes commit+8 and commit+9 only adjoin the child's byte, so they are free.
        EXPECT_TRUE(f->test_lock(commit + 9, 1).ok());
        EXPECT_TRUE(f->try_lock(commit + 8, 1).ok());
    }
    // The child has ended with the scope above, so the byte it locked is free again.
    EXPECT_TRUE(f->test_lock(commit + 7, 1).ok());
    EXPECT_TRUE(f->try_lock(commit + 7, 1).ok());
}

TEST_F(PosixFileTest, ShareModesHoldBetweenProcesses) {
    {
        Child child(file_, Access::ReadWrite, Share::DenyWrite, 0, 0);
        ASSERT_TRUE(child.ready());
        std::unique_ptr<File> f;
        // The child denies writing, so a ReadWrite opener is refused, while the Read open below is
        // allowed.
        EXPECT_EQ(os_file_system().open(file_, Access::ReadWrite, Share::DenyNone, false, f).code,
                  5);
        EXPECT_EQ(os_file_system().remove(file_).code, 5);
        EXPECT_TRUE(os_file_system().open(file_, Access::Read, Share::DenyNone, false, f).ok());
    }
    std::unique_ptr<File> f;
    ASSERT_TRUE(os_file_system().open(file_, Access::ReadWrite, Share::DenyAll, false, f).ok());
    Child child(file_, Access::Read, Share::DenyNone, 0, 0);
    // The parent holds DenyAll, so the child's open fails; the child still waits for the
    // destructor.
    EXPECT_FALSE(child.ready());
}

TEST_F(PosixFileTest, ReservedSharingBytesCannotBeLocked) {
    std::unique_ptr<File> f;
    ASSERT_TRUE(os_file_system().open(file_, Access::ReadWrite, Share::DenyNone, false, f).ok());
    EXPECT_FALSE(f->try_lock(kShareLockBase + 2, 1).ok());
    // This range from 0 up to 0x80000000 covers the reserved bytes starting at 0x7FFFFF00.
    EXPECT_FALSE(f->try_lock(0, 0x80000000ull).ok());
    // A length of kShareLockBase ends the range just before the first reserved byte.
    EXPECT_TRUE(f->try_lock(0, kShareLockBase).ok());
}

TEST_F(PosixFileTest, OpeningAFolderIsRefused) {
    std::unique_ptr<File> f;
    EXPECT_EQ(os_file_system().open(dir_, Access::Read, Share::DenyNone, false, f).code, 5);
    EXPECT_EQ(os_file_system().open(dir_, Access::ReadWrite, Share::DenyNone, true, f).code, 5);
    EXPECT_EQ(os_file_system().remove(dir_).code, 5);
}

}  // namespace
}  // namespace fb::platform
