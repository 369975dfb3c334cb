// Several processes sharing one file through the operating system's files,
// deny none: concurrent writers lose nothing, readers never see a broken
// file, and writers killed at any moment leave a sound file holding a prefix
// of each writer's records.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "tps/integrity.h"
#include "tps/pager.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;

std::string record_key(int writer, int seq) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "W%d-%05d", writer, seq);
    return buf;
}

// Inserts records writer-0..count-1, one commit each; exits 0 or 1.
[[noreturn]] void writer_process(const std::string& path, int writer, int count) {
    // The writer index is a single digit (read_state reads it from key[1]) and the sequence is
    // zero-padded to five digits, so keys sort by writer and then by sequence; for example, writer
    // 2 and seq 7 give "W2-00007".
    std::unique_ptr<Pager> pager;
    // Each forked writer opens its own pager with create set, so whichever writer starts first
    // makes the file. Every failure ends with _exit, which skips the atexit handlers and static
    // destructors the child inherited from the test process.
    if (!Pager::open(platform::os_file_system(), path, Access::ReadWrite, Share::DenyNone, true,
                     pager)
             .ok())
        _exit(1);
    // Each insert sits in its own begin_access/end_access pair, so every record is committed on
    // its own. The value is the key followed by 40 + i % 50 'd' bytes; for example, i = 55 gives
    // 45 of them.
    for (int i = 0; i < count; ++i) {
        if (!pager->begin_access().ok()) _exit(1);
        const std::string key = record_key(writer, i);
        if (!pager->insert(key + std::string(40 + i % 50, 'd'), key.size()).ok()) _exit(1);
        if (!pager->end_access().ok()) _exit(1);
    }
    // The exit code reports whether the final close succeeded.
    _exit(pager->close().ok() ? 0 : 1);
}

// Per writer, the sequence numbers found; false when the file is broken or
// some writer's records are not a prefix 0..n-1.
bool read_state(Pager& pager, std::map<int, int>& counts, std::string& why) {
    counts.clear();
    Cursor c;
    bool found = false;
    // The first find refreshes the header and takes a reader slot, which the
    // check then reads under.
    if (!pager.first(c, found).ok()) {
        why = "first failed";
        return false;
    }
    // A file of size zero has no pages yet, so the integrity check runs only once something has
    // been written.
    std::uint64_t size = 0;
    if (!pager.file_size(size).ok()) return false;
    if (size > 0) {
        IntegrityReport report = check_integrity(pager);
        if (!report.ok) {
            why = report.fault;
            return false;
        }
    }
    // Keys come in sorted order, so each writer's records arrive as one ascending run. Each
    // sequence number must equal the count seen so far for that writer; for example, W1-00000,
    // W1-00001, W1-00003 fails at 3 "after 2".
    while (found) {
        const std::string key(c.key_view());
        const int writer = key[1] - '0';
        const int seq = std::atoi(key.c_str() + 3);
        if (counts[writer] != seq) {
            why = "writer " + std::to_string(writer) + " record " + std::to_string(seq) +
                  " after " + std::to_string(counts[writer]);
            return false;
        }
        ++counts[writer];
        if (!pager.next(c, found).ok()) {
            why = "next failed";
            return false;
        }
    }
    // Ends the access that the first find opened.
    return pager.end_access().ok();
}

class ProcessSharing : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char dir[] = "/tmp/fb_sharing_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/shared.tps";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string dir_;
    std::string path_;
};

TEST_F(ProcessSharing, ConcurrentWritersLoseNothingAndReadersNeverSeeABrokenFile) {
    constexpr int kWriters = 3;
    constexpr int kRecords = 40;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // writer_process never returns, so the child never reaches the parent's loop or
        // assertions.
        if (pid == 0) writer_process(path_, w, kRecords);
        writers.push_back(pid);
    }
    // A reader process checks the file over and over while they write.
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    // The reader opens without create, so it polls for up to about a second until a writer has
    // made the file. It exits 2 when the open fails and 3 when a pass finds a broken file.
    if (reader == 0) {
        std::unique_ptr<Pager> pager;
        for (int tries = 0; !std::filesystem::exists(path_) && tries < 1000; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!Pager::open(platform::os_file_system(), path_, Access::Read, Share::DenyNone, false,
                         pager)
                 .ok())
            _exit(2);
        std::map<int, int> counts;
        std::string why;
        // The reader makes at most 200 passes and stops early once it has seen all 3 × 40 = 120
        // records. Each pass must show every writer's records as a prefix.
        for (int round = 0; round < 200; ++round) {
            if (!read_state(*pager, counts, why)) {
                std::fprintf(stderr, "reader: %s\n", why.c_str());
                _exit(3);
            }
            int total = 0;
            for (const auto& [w, n] : counts)
                total += n;
            if (total == kWriters * kRecords) break;
        }
        _exit(0);
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader status " << status;

    // After every process has exited, a fresh read-only open must find all 40 records of each
    // writer.
    std::unique_ptr<Pager> pager;
    ASSERT_TRUE(
        Pager::open(platform::os_file_system(), path_, Access::Read, Share::DenyNone, false, pager)
            .ok());
    std::map<int, int> counts;
    std::string why;
    ASSERT_TRUE(read_state(*pager, counts, why)) << why;
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(counts[w], kRecords) << "writer " << w;
}

TEST_F(ProcessSharing, WritersKilledAtRandomLeaveASoundFileWithAPrefixOfEach) {
    constexpr int kWriters = 3;
    // Seeding with the process id makes the kill delays differ from run to run.
    std::mt19937 rng(static_cast<unsigned>(getpid()));
    for (int round = 0; round < 3; ++round) {
        std::vector<pid_t> writers;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // Each round continues where the file stands.
                std::unique_ptr<Pager> pager;
                if (!Pager::open(platform::os_file_system(), path_, Access::ReadWrite,
                                 Share::DenyNone, true, pager)
                         .ok())
                    _exit(1);
                std::map<int, int> counts;
                std::string why;
                if (!read_state(*pager, counts, why)) _exit(4);
                // Each writer continues from its own count in the file. The 100000 bound is far
                // more than it can reach before the kill, so it normally ends only by SIGKILL.
                const int start = counts[w];
                for (int i = start; i < start + 100000; ++i) {
                    if (!pager->begin_access().ok()) _exit(1);
                    const std::string key = record_key(w, i);
                    if (!pager->insert(key + std::string(60, 'k'), key.size()).ok()) _exit(1);
                    if (!pager->end_access().ok()) _exit(1);
                }
                _exit(0);
            }
            writers.push_back(pid);
        }
        for (pid_t pid : writers) {
            // The delays add up: each writer is killed 50 to 199 ms after the previous kill.
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + rng() % 150));
            kill(pid, SIGKILL);
        }
        for (pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            // A writer that exited with 1 or 4 shows up here as not signaled.
            EXPECT_TRUE(WIFSIGNALED(status)) << "a writer failed on its own: " << status;
        }
        // A fresh writer repairs whatever was interrupted.
        std::unique_ptr<Pager> pager;
        // The file already exists, so create is off; this open plus begin_access runs whatever
        // recovery the interrupted writers left behind.
        ASSERT_TRUE(Pager::open(platform::os_file_system(), path_, Access::ReadWrite,
                                Share::DenyNone, false, pager)
                        .ok());
        ASSERT_TRUE(pager->begin_access().ok());
        // Once the access has begun, the header's shadow range must be empty.
        EXPECT_EQ(pager->header().shadow_start, pager->header().shadow_end);
        ASSERT_TRUE(pager->end_access().ok());
        std::map<int, int> counts;
        std::string why;
        ASSERT_TRUE(read_state(*pager, counts, why)) << "round " << round << ": " << why;
        ASSERT_TRUE(pager->close().ok());
        int total = 0;
        for (const auto& [w, n] : counts)
            total += n;
        // The file accumulates across rounds, so this total includes the records of earlier
        // rounds.
        EXPECT_GT(total, 0) << "the writers wrote nothing before they were killed";
    }
}

}  // namespace
}  // namespace fb::tps
