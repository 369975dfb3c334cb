// Crash safety of the two-phase commit: a commit stopped after any number of
// its writes and flushes, followed by a crash that drops, keeps or tears the
// unflushed writes, leaves exactly the state before or exactly the state
// after, and a sound tree.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"
#include "tps/stopping_file_system.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;
using Records = std::vector<std::string>;

const std::string kPath = "/data.tps";

std::string key_of(int i) {
    std::string k = "K";
    k += static_cast<char>(i >> 8);
    k += static_cast<char>(i);
    return k;
}

std::uint32_t le32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Every record of the file as an idle reader sees it (key, then data).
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

Records read_only_view(platform::FileSystem& fs, const std::string& path) {
    std::unique_ptr<Pager> pager;
    Status s = Pager::open(fs, path, Access::Read, Share::DenyNone, false, pager);
    EXPECT_TRUE(s.ok()) << static_cast<int>(s.code) << " " << s.extended_code;
    if (!s.ok()) return {"<unopenable>"};
    Records r = read_all(*pager);
    EXPECT_TRUE(pager->close().ok());
    return r;
}

// Opens as a writer (which repairs), checks the tree and reads it.
Records repaired_view(platform::FileSystem& fs, const std::string& path) {
    std::unique_ptr<Pager> pager;
    EXPECT_TRUE(Pager::open(fs, path, Access::ReadWrite, Share::DenyNone, false, pager).ok());
    if (!pager) return {"<unopenable>"};
    EXPECT_TRUE(pager->begin_access().ok());
    EXPECT_EQ(pager->header().shadow_start, pager->header().shadow_end);
    IntegrityReport report = check_integrity(*pager);
    EXPECT_TRUE(report.ok) << report.fault;
    EXPECT_TRUE(pager->end_access().ok());
    Records r = read_all(*pager);
    EXPECT_TRUE(pager->close().ok());
    return r;
}

using Change = std::function<void(Pager&)>;

void fill(Pager& p, int from, int to, int step, std::size_t data) {
    for (int i = from; i < to; i += step)
        ASSERT_TRUE(
            p.insert(key_of(i) + std::string(data + i % 37, static_cast<char>('a' + i % 26)), 3)
                .ok());
}

// Runs change on a file holding `initial` and commits, on a fresh file
// system; returns how many changing calls the commit made.
std::uint64_t run_change(platform::MemoryFileSystem& mem, const std::vector<std::uint8_t>& initial,
                         const Change& change, std::int64_t stop_after, Status* commit_status) {
    if (!initial.empty()) {
        EXPECT_TRUE(mem.set_contents(kPath, initial).ok());
    }
    StoppingFileSystem fs(mem);
    std::unique_ptr<Pager> pager;
    EXPECT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, true, pager).ok());
    EXPECT_TRUE(pager->begin_access().ok());
    change(*pager);
    const std::uint64_t before = fs.changes();
    fs.stop_after(stop_after);
    Status s = pager->end_access();
    if (commit_status != nullptr) *commit_status = s;
    const std::uint64_t made = fs.changes() - before;
    fs.stop_after(0);  // nothing more reaches the disk: the program is gone
    pager.reset();
    return made;
}

enum class CrashKind { DropUnflushed, KeepUnflushed, Torn };

void crash(platform::MemoryFileSystem& mem, CrashKind kind, std::mt19937& rng) {
    switch (kind) {
        case CrashKind::DropUnflushed:
            mem.crash();
            break;
        case CrashKind::KeepUnflushed:
            mem.crash_keeping([](const platform::PendingWrite&) { return true; });
            break;
        case CrashKind::Torn:
            mem.crash_keeping([&](const platform::PendingWrite&) { return rng() % 2 == 0; });
            break;
    }
}

struct Case {
    const char* name;
    Change setup;  // builds the committed state before (may be empty)
    Change change;
};

class CommitCrash : public ::testing::TestWithParam<Case> {};

TEST_P(CommitCrash, EveryStopAndCrashLeavesBeforeOrAfter) {
    const Case& c = GetParam();
    std::vector<std::uint8_t> initial;
    Records before;
    {
        platform::MemoryFileSystem mem;
        if (c.setup) {
            run_change(mem, {}, c.setup, -1, nullptr);
            initial = mem.contents(kPath);
            before = read_only_view(mem, kPath);
        }
    }
    Records after;
    std::uint64_t total = 0;
    {
        platform::MemoryFileSystem mem;
        Status s;
        total = run_change(mem, initial, c.change, -1, &s);
        ASSERT_TRUE(s.ok());
        after = repaired_view(mem, kPath);
    }
    ASSERT_NE(before, after);
    ASSERT_GT(total, 4u);

    std::mt19937 rng(1234);
    for (CrashKind kind : {CrashKind::DropUnflushed, CrashKind::KeepUnflushed, CrashKind::Torn}) {
        bool reached_after = false;
        for (std::uint64_t k = 0; k <= total; ++k) {
            SCOPED_TRACE("stopped after " + std::to_string(k) + " of " + std::to_string(total) +
                         ", crash kind " + std::to_string(static_cast<int>(kind)));
            platform::MemoryFileSystem mem;
            Status s;
            run_change(mem, initial, c.change, static_cast<std::int64_t>(k), &s);
            if (k == total) {
                EXPECT_TRUE(s.ok());
            }
            crash(mem, kind, rng);
            if (!mem.exists(kPath)) {
                EXPECT_TRUE(before.empty());
                continue;
            }
            // An idle reader sees one of the two states and changes nothing.
            const std::vector<std::uint8_t> bytes = mem.contents(kPath);
            const Records seen = read_only_view(mem, kPath);
            EXPECT_EQ(mem.contents(kPath), bytes) << "a reader changed the file";
            EXPECT_TRUE(seen == before || seen == after);
            // A writer repairs to the same state, with a sound tree.
            EXPECT_EQ(repaired_view(mem, kPath), seen);
            // Once committed, a later stop never loses the commit; a commit
            // reported as failed never shows.
            if (seen == after) reached_after = true;
            if (kind != CrashKind::Torn) {
                EXPECT_EQ(seen == after, reached_after);
            }
            // A commit reported as failed is not there once the unflushed
            // writes are gone (kept, a write whose flush failed may show).
            if (!s.ok() && kind == CrashKind::DropUnflushed) {
                EXPECT_EQ(seen, before) << "a failed commit left its changes";
            }
        }
        EXPECT_TRUE(reached_after);
    }
}

const Case kCases[] = {
    {"NewFile", nullptr, [](Pager& p) { fill(p, 0, 300, 1, 20); }},
    {"InsertsIntoExistingPages", [](Pager& p) { fill(p, 0, 600, 2, 30); },
     [](Pager& p) { fill(p, 1, 600, 10, 30); }},
    {"DeletesReleaseAndMovePages", [](Pager& p) { fill(p, 0, 800, 1, 40); },
     [](Pager& p) {
         for (int i = 100; i < 500; ++i)
             ASSERT_TRUE(p.erase(key_of(i)).ok());
         std::uint32_t n = 0;
         ASSERT_TRUE(p.issue_number(n).ok());
     }},
    {"GrowsPagesIntoOtherZones", [](Pager& p) { fill(p, 0, 200, 1, 5); },
     [](Pager& p) {
         for (int i = 0; i < 200; i += 3) {
             ASSERT_TRUE(p.erase(key_of(i)).ok());
             ASSERT_TRUE(p.insert(key_of(i) + std::string(300, 'z'), 3).ok());
         }
     }},
    // Changes far over a tiny dirty budget: most changed leaves are in the
    // spill file when the commit starts.
    {"SpilledNewFile", nullptr,
     [](Pager& p) {
         p.set_dirty_budget(3000);
         fill(p, 0, 400, 1, 40);
         ASSERT_GT(p.spilled_pages(), 3u);
     }},
    {"SpilledChangesToExistingPages", [](Pager& p) { fill(p, 0, 600, 2, 30); },
     [](Pager& p) {
         p.set_dirty_budget(3000);
         fill(p, 1, 600, 4, 30);
         for (int i = 100; i < 300; i += 2)
             ASSERT_TRUE(p.erase(key_of(i)).ok());
         ASSERT_GT(p.spilled_pages(), 3u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Commits, CommitCrash, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Gathered writes leave the file byte for byte as single-page writes do,
// with fewer writes.
TEST(GatheredWrites, SameFileAsOneWriteAPage) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> initial;
        if (c.setup) {
            platform::MemoryFileSystem mem;
            run_change(mem, {}, c.setup, -1, nullptr);
            initial = mem.contents(kPath);
        }
        std::vector<std::uint8_t> file[2];
        std::uint64_t calls[2] = {};
        for (const bool gather : {false, true}) {
            platform::MemoryFileSystem mem;
            Status s;
            calls[gather] = run_change(
                mem, initial,
                [&](Pager& p) {
                    p.set_gather_writes(gather);
                    c.change(p);
                },
                -1, &s);
            ASSERT_TRUE(s.ok());
            file[gather] = mem.contents(kPath);
        }
        EXPECT_EQ(file[1], file[0]);
        EXPECT_LT(calls[1], calls[0]);
    }
}

class ShadowLayout : public ::testing::Test {
  protected:
    void open() {
        ASSERT_TRUE(
            Pager::open(mem_, kPath, Access::ReadWrite, Share::DenyNone, true, pager_).ok());
    }
    platform::MemoryFileSystem mem_;
    std::unique_ptr<Pager> pager_;
};

TEST_F(ShadowLayout, NewPagesOnlyPutJustTheHeaderCopyInTheShadowArea) {
    open();
    ASSERT_TRUE(pager_->begin_access().ok());
    fill(*pager_, 0, 10, 1, 10);
    ASSERT_TRUE(pager_->end_access().ok());
    std::vector<std::uint8_t> file = mem_.contents(kPath);
    const std::uint64_t end = pager_->header().file_end();
    ASSERT_EQ(end, 512u + 256u);
    // The shadow area left beyond the end is one entry: the header copy.
    ASSERT_EQ(file.size(), end + 512);
    EXPECT_EQ(le32_at(file, end), 0u);
    EXPECT_EQ(file[end + 4] | file[end + 5] << 8, 0x200);
    EXPECT_EQ(le32_at(file, end + 6), end);         // its shadow start
    EXPECT_EQ(le32_at(file, end + 10), end + 512);  // and end
    // The header at 0 is settled: bounds at the file end, change count 3
    // (1 for the new tree, +1 in phase 1, +1 in phase 2).
    EXPECT_EQ(le32_at(file, 6), end);
    EXPECT_EQ(le32_at(file, 10), end);
    EXPECT_EQ(le32_at(file, 0x18), 3u);

    // Changing the existing page copies it to the shadow area first.
    ASSERT_TRUE(pager_->begin_access().ok());
    ASSERT_TRUE(pager_->erase(key_of(3)).ok());
    ASSERT_TRUE(pager_->end_access().ok());
    file = mem_.contents(kPath);
    ASSERT_EQ(file.size(), end + 256 + 512);
    EXPECT_EQ(le32_at(file, end), 512u);  // the leaf's home
    EXPECT_EQ(le32_at(file, end + 256), 0u);
    EXPECT_EQ(le32_at(file, 0x18), 5u);
    ASSERT_TRUE(pager_->close().ok());
    EXPECT_EQ(mem_.contents(kPath).size(), end) << "close truncates the shadow area";
}

TEST_F(ShadowLayout, FailedWriteLeavesTheFileAndDropsTheChanges) {
    open();
    ASSERT_TRUE(pager_->begin_access().ok());
    fill(*pager_, 0, 200, 1, 30);
    ASSERT_TRUE(pager_->end_access().ok());
    const std::vector<std::uint8_t> committed = mem_.contents(kPath);
    ASSERT_TRUE(pager_->begin_access().ok());
    fill(*pager_, 1000, 1100, 1, 30);
    mem_.fail_write(2);
    Status s = pager_->end_access();
    EXPECT_EQ(s.code, static_cast<Error>(platform::IoStatus::kIoError));
    mem_.clear_faults();
    EXPECT_FALSE(pager_->has_changes());
    // The file's committed part is as it was (what lies beyond its end is
    // not part of it).
    const std::vector<std::uint8_t> now = mem_.contents(kPath);
    ASSERT_GE(now.size(), committed.size());
    EXPECT_TRUE(std::equal(committed.begin(), committed.end(), now.begin()));
    Records r = read_all(*pager_);
    EXPECT_EQ(r.size(), 200u);
}

}  // namespace
}  // namespace fb::tps
