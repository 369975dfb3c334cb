/*
 * Checks ExternalSort against std::sort over random byte strings, mostly on an in-memory file
 * system and once in a real temporary folder. Each test captures run_paths() while runs exist,
 * then checks that none of them exist once the sorter has merged, been stopped by an error from
 * `take`, or been destroyed unmerged. The parameterized cases vary the memory bound, the fan-in
 * and the item count, so the sort covers all-in-memory, one run per item and grouped merges. The
 * last test checks the codes add returns when a run file cannot be created or written.
 */
#include "tps/external_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/memory_file.h"

namespace fb::tps {
namespace {

// Random items of random length, with many repeats (and empty ones).
std::vector<std::string> random_items(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<std::string> items;
    for (std::size_t i = 0; i < n; ++i) {
        // After the first item, about one in four is a copy of an earlier one, so equal items must
        // come out side by side.
        if (i > 0 && gen() % 4 == 0) {
            items.push_back(items[gen() % items.size()]);
            continue;
        }
        // Lengths run from 0 to 11, so empty items occur; about a quarter of the bytes are 0xFF,
        // which must sort after every other byte in unsigned order.
        std::string s(gen() % 12, '\0');
        for (char& c : s)
            c = static_cast<char>(gen() % 4 == 0 ? 0xFF : gen() % 256);
        items.push_back(s);
    }
    return items;
}

struct SortCase {
    std::size_t memory_bytes;
    std::size_t fan_in;
    std::size_t items;
};

class ExternalSortCases : public ::testing::TestWithParam<SortCase> {};

TEST_P(ExternalSortCases, GivesTheSameOrderAsAnInMemorySortAndLeavesNoRunFile) {
    const SortCase c = GetParam();
    platform::MemoryFileSystem fs;
    ASSERT_TRUE(fs.make_directory("/tmp").ok());
    // Three seeds per case, each with a fresh sorter on the same file system.
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        auto items = random_items(c.items, seed);
        std::vector<std::string> out;
        std::vector<std::string> seen_runs;
        std::size_t runs = 0;
        {
            // Fields in declaration order: memory bound, run folder, fan-in.
            ExternalSort sort(fs, {c.memory_bytes, "/tmp", c.fan_in});
            for (const auto& item : items)
                ASSERT_TRUE(sort.add(item).ok());
            // Paths are taken before merge, because merge removes each run once it has been read.
            seen_runs = sort.run_paths();
            for (const auto& p : seen_runs)
                EXPECT_TRUE(fs.exists(p)) << p;
            ASSERT_TRUE(sort.merge([&](std::string_view item) {
                                out.emplace_back(item);
                                return Status::success();
                            })
                            .ok());
            EXPECT_TRUE(sort.run_paths().empty());
            runs = sort.runs_written();
        }
        for (const auto& p : seen_runs)
            EXPECT_FALSE(fs.exists(p)) << p;
        std::sort(items.begin(), items.end());
        EXPECT_EQ(out, items) << "seed " << seed;
        // A bound of 0 spills each item on its own, so there are at least as many runs as items;
        // grouped merges can write more.
        if (c.memory_bytes == 0 && c.items > 0) {
            EXPECT_GE(runs, c.items);
        }
        // The 1 GiB bound is never reached by these items, so nothing is spilled.
        if (c.memory_bytes > 1000000) {
            EXPECT_EQ(runs, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, ExternalSortCases,
                         ::testing::Values(SortCase{std::size_t{1} << 30, 64,
                                                    500},           // all in memory
                                           SortCase{0, 64, 200},    // every item its own run
                                           SortCase{0, 2, 300},     // merged two at a time
                                           SortCase{0, 3, 100},     // uneven groups
                                           SortCase{400, 4, 1000},  // runs of a few items
                                           SortCase{0, 2, 0},       // nothing to sort
                                           SortCase{0, 2, 1}));

TEST(ExternalSort, AnErrorOrAStopLeavesNoRunFile) {
    platform::MemoryFileSystem fs;
    const auto items = random_items(100, 7);
    std::vector<std::string> paths;
    {
        // Bound 0 gives one run per item (100), in the working folder, merged four at a time.
        ExternalSort sort(fs, {0, "", 4});
        for (const auto& item : items)
            ASSERT_TRUE(sort.add(item).ok());
        paths = sort.run_paths();
        ASSERT_EQ(paths.size(), 100u);
        int taken = 0;
        const Status s = sort.merge([&](std::string_view) {
            // The tenth item's callback fails; merge must stop there, return that code and still
            // remove its runs.
            return ++taken == 10 ? Status::error(Error::BuildCancelled) : Status::success();
        });
        EXPECT_EQ(s.code, Error::BuildCancelled);
        EXPECT_EQ(taken, 10);
    }
    for (const auto& p : paths)
        EXPECT_FALSE(fs.exists(p)) << p;
    {
        // Destroyed before any merge.
        ExternalSort sort(fs, {0, "", 4});
        for (const auto& item : items)
            ASSERT_TRUE(sort.add(item).ok());
        // This sorter is never merged, so only its destructor can remove these files.
        paths = sort.run_paths();
    }
    for (const auto& p : paths)
        EXPECT_FALSE(fs.exists(p)) << p;
}

TEST(ExternalSort, AFailingRunFileIsAnErrorNotAFileSystemFault) {
    platform::MemoryFileSystem fs;
    // The folder /missing was never made, so the first spill cannot create its run file.
    ExternalSort sort(fs, {0, "/missing", 4});
    const Status s = sort.add("x");
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.code, Error::FileSystemError);

    platform::MemoryFileSystem full;
    ExternalSort other(full, {0, "", 4});
    // The failing write is expected to surface from add as AccessDenied.
    full.fail_write(1, true);
    const Status w = other.add("y");
    EXPECT_EQ(w.code, Error::AccessDenied);
}

TEST(ExternalSort, RunFilesOnDiskAreRemoved) {
    namespace fs = std::filesystem;
    // A random suffix keeps this folder apart from others in the system temp folder.
    const fs::path dir =
        fs::temp_directory_path() / ("fb_external_sort_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const auto items = random_items(300, 11);
    std::vector<std::string> out;
    {
        // A 64-byte bound with fan-in 3 yields more runs than one merge reads, on real files.
        ExternalSort sort(platform::os_file_system(), {64, dir.string(), 3});
        for (const auto& item : items)
            ASSERT_TRUE(sort.add(item).ok());
        EXPECT_FALSE(fs::is_empty(dir));
        ASSERT_TRUE(sort.merge([&](std::string_view item) {
                            out.emplace_back(item);
                            return Status::success();
                        })
                        .ok());
    }
    EXPECT_TRUE(fs::is_empty(dir));
    auto sorted = items;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(out, sorted);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace fb::tps
