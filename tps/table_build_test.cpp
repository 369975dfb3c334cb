// Builds, full builds and whole-file copies through the operations of an open table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/collation.h"
#include "tps/current_error.h"
#include "tps/open_table.h"
#include "tps/test_layouts.h"

namespace fb::tps {
namespace {

// Comparisons in these tests use the numeric code, with 0 for success.
int code(const Status& s) {
    return static_cast<int>(s.code);
}

// The layout is declared before the table is created or opened; the returned table is not yet
// open.
std::unique_ptr<OpenTable> people_table(platform::FileSystem& fs) {
    auto t = std::make_unique<OpenTable>(fs);
    t->declare(testing::people_with_note());
    return t;
}

// (number, name) of every row in the order of key `key`.
std::vector<std::pair<std::int32_t, std::string>> in_key_order(OpenTable& t, std::uint8_t key) {
    // Selects key with set_key, then calls next until it returns a non-zero code. Each row's
    // number is the first 4 bytes of the buffer, copied with memcpy, and its name is the 8 bytes
    // after.
    std::vector<std::pair<std::int32_t, std::string>> out;
    EXPECT_EQ(code(t.set_key(key)), 0);
    while (code(t.next()) == 0) {
        std::int32_t v = 0;
        std::memcpy(&v, t.buffer().data(), 4);
        out.emplace_back(v, t.buffer().substr(4, 8));
    }
    return out;
}

std::vector<std::string> files_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Sorted so that comparisons against expected lists do not depend on directory iteration
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

class OnDisk : public ::testing::Test {
  protected:
    // Each test gets its own directory under the system temp path, named with a random number.
    // TearDown removes it with everything it holds.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("fb_table_build_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

// Shows that a progress callback returning false cancels the build with code 93 and leaves no file
// beside the table. A later build then completes every key.
TEST_F(OnDisk, ACancelledBuildEndsWith93AndLeavesTheTableUsableAndNoRunFile) {
    auto t = people_table(platform::os_file_system());
    ASSERT_EQ(code(t->create(path("b.tps"))), 0);
    ASSERT_EQ(code(t->open(path("b.tps"), 0x42)), 0);
    const int rows = 60;
    for (int i = 0; i < rows; ++i) {
        // 37 and 60 share no factor, so (i * 37) % 60 + 1 gives each number from 1 to 60 exactly
        // once, in scrambled order. Names repeat every seven rows.
        testing::fill_person(t->buffer(), (i * 37) % rows + 1, "n" + std::to_string(i % 7));
        ASSERT_EQ(code(t->append()), 0);
    }
    BuildSettings& settings = t->build_settings();
    settings.sort_memory_bytes = 0;  // every entry spills to a run file of its own
    settings.progress_every = 5;
    std::vector<int> seen;
    int cancel_at = 3;
    settings.progress = [&](int percent) {
        seen.push_back(percent);
        // Returns true while fewer than cancel_at percents have been seen. On the third call the
        // size is 3, so it returns false and the build stops.
        return static_cast<int>(seen.size()) < cancel_at;
    };
    EXPECT_EQ(code(t->build()), 93);
    EXPECT_EQ(current_error().code, 93);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(files_in(dir_), std::vector<std::string>{"b.tps"});
    std::uint32_t entries = 0;
    ASSERT_EQ(code(t->records(std::uint8_t{0}, entries)), 0);
    // Key 0 holds fewer entries than rows, so the build stopped before finishing it.
    EXPECT_LT(entries, static_cast<std::uint32_t>(rows));

    // The table goes on working, and a later build completes both keys.
    testing::fill_person(t->buffer(), rows + 1, "last");
    ASSERT_EQ(code(t->add()), 0);
    seen.clear();
    // Set high enough that the callback never returns false during this build.
    cancel_at = 1000000;
    ASSERT_EQ(code(t->build()), 0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    ASSERT_FALSE(seen.empty());
    // Reported percents rise and end at 100 or below.
    EXPECT_LE(seen.back(), 100);
    EXPECT_EQ(files_in(dir_), std::vector<std::string>{"b.tps"});
    const auto by_number = in_key_order(*t, 0);
    ASSERT_EQ(by_number.size(), static_cast<std::size_t>(rows + 1));
    // Key 0 yields numbers 1 to 61 in order, which is every row once, including the one added
    // after the cancel.
    for (int i = 0; i <= rows; ++i)
        EXPECT_EQ(by_number[i].first, i + 1);
    const auto by_name = in_key_order(*t, 1);
    ASSERT_EQ(by_name.size(), static_cast<std::size_t>(rows + 1));
    EXPECT_TRUE(std::is_sorted(by_name.begin(), by_name.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; }));
    ASSERT_EQ(code(t->close()), 0);
}

// apply_current_sequence changes the running program's collation. A plain build keeps the order of
// the table's own collation record, while a build with FULLBUILD=ON replaces that record and
// reorders the keys.
TEST(TableBuild, FullBuildReplacesTheCollationRecordAndReordersTheKeys) {
    const CollationTables saved = current_collation();
    platform::MemoryFileSystem fs;
    auto t = people_table(fs);
    ASSERT_EQ(code(t->create("/c.tps")), 0);
    ASSERT_EQ(code(t->open("/c.tps", 0x42)), 0);
    const char* names[] = {"A", "C", "B"};
    for (int i = 0; i < 3; ++i) {
        testing::fill_person(t->buffer(), i + 1, names[i]);
        ASSERT_EQ(code(t->add()), 0);
    }
    auto order = [&] {
        std::string s;
        for (const auto& [n, name] : in_key_order(*t, 1))
            s += name[0];
        return s;
    };
    // Names were added A, C, B, so ABC here comes from key 1 and not from the order of adding.
    EXPECT_EQ(order(), "ABC");

    // New settings: C before B before A. A plain build keeps the table's own collation.
    apply_current_sequence("CBA");
    ASSERT_EQ(code(t->build()), 0);
    EXPECT_EQ(order(), "ABC");
    std::string value;
    ASSERT_EQ(code(t->send("FULLBUILD=ON", value)), 0);
    ASSERT_EQ(code(t->build()), 0);
    EXPECT_EQ(order(), "CBA");
    ASSERT_EQ(code(t->send("FULLBUILD", value)), 0);
    // FULLBUILD reads OFF after the build, so the setting covered one build only.
    EXPECT_EQ(value, "OFF");
    std::uint32_t n = 0;
    ASSERT_EQ(code(t->records(std::uint8_t{1}, n)), 0);
    EXPECT_EQ(n, 3u);
    ASSERT_EQ(code(t->close()), 0);

    // The file keeps the new collation whatever the settings of the program that opens it.
    set_current_collation(saved);
    ASSERT_EQ(code(t->open("/c.tps", 0x42)), 0);
    EXPECT_EQ(order(), "CBA");
    testing::fill_person(t->buffer(), 4, "B");
    ASSERT_EQ(code(t->add()), 0);
    // Under the file's stored collation, B sorts between C and A, giving CBBA, even though the
    // program's settings were restored.
    EXPECT_EQ(order(), "CBBA");
    ASSERT_EQ(code(t->close()), 0);
}

// Cases run in order and depend on one another. c comes from the second case, b.tps is renamed to
// e.tps, and the rename onto a.tps expects e.tps to exist.
TEST(TableBuild, WholeFilesAreCopiedAndRenamedByTheFileSystem) {
    platform::MemoryFileSystem fs;
    ASSERT_TRUE(fs.make_directory("/d").ok());
    auto t = people_table(fs);
    ASSERT_EQ(code(t->create("/d/a.tps")), 0);
    ASSERT_EQ(code(t->open("/d/a.tps", 0x42)), 0);
    for (int i = 1; i <= 3; ++i) {
        testing::fill_person(t->buffer(), i, "n" + std::to_string(i));
        ASSERT_EQ(code(t->add()), 0);
    }
    ASSERT_EQ(code(t->close()), 0);
    const auto original = fs.contents("/d/a.tps");

    struct Case {
        const char* op;
        const char* from;
        const char* to;
        int expected;
        const char* gone;     // a file that no longer exists afterwards ("" none)
        const char* holding;  // a file that then holds the table ("" none)
    };
    // A name without an extension gets .TPS, a missing source gives 2 and creates no target, and
    // an empty source gives 45.
    const Case cases[] = {
        {"copy", "/d/a.tps", "/d/b.tps", 0, "", "/d/b.tps"},
        {"copy", "/d/a.tps", "/d/c", 0, "", "/d/c.TPS"},  // the default extension
        {"copy", "/d/c", "/d/f", 0, "", "/d/f.TPS"},      // on both names
        {"copy", "/d/missing.tps", "/d/x.tps", 2, "/d/x.tps", ""},
        {"rename", "/d/b.tps", "/d/e.tps", 0, "/d/b.tps", "/d/e.tps"},
        {"rename", "/d/e.tps", "/d/a.tps", 5, "", "/d/e.tps"},  // never replaces a file
        {"rename", "/d/missing.tps", "/d/y.tps", 2, "/d/y.tps", ""},
        {"copy", "", "/d/z.tps", 45, "/d/z.tps", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.from + " -> " + c.to);
        // A fresh, unopened table carries out each case's copy or rename.
        auto x = people_table(fs);
        const Status s =
            std::string(c.op) == "copy" ? x->copy(c.from, c.to) : x->rename(c.from, c.to);
        EXPECT_EQ(code(s), c.expected);
        // Each result is also left as the current error.
        EXPECT_EQ(current_error().code, code(s));
        // An empty gone or holding field skips its check.
        if (*c.gone) {
            EXPECT_FALSE(fs.exists(c.gone));
        }
        if (*c.holding) {
            // The copied or renamed file must match the closed a.tps byte for byte and open with
            // its 3 rows.
            EXPECT_EQ(fs.contents(c.holding), original);
            ASSERT_EQ(code(x->open(c.holding)), 0);
            EXPECT_EQ(in_key_order(*x, 0).size(), 3u);
            ASSERT_EQ(code(x->close()), 0);
        }
    }
    // a.tps is untouched by every case, including the rename that targeted it.
    EXPECT_EQ(fs.contents("/d/a.tps"), original);
}

TEST(TableBuild, AFullBuildOfOneKeyThatChangesTheCollationRebuildsEveryKey) {
    const CollationTables saved = current_collation();
    platform::MemoryFileSystem fs;
    TableLayout layout = testing::people_with_note();
    // Adds a third key: an index on field 1 that allows duplicates and is built only on demand,
    // here with build_key(2).
    KeyDecl index;
    index.label = "P:INDEX";
    index.attributes = key_attr::kIndex | key_attr::kDuplicates;
    index.components = {{1, false}};
    layout.keys.push_back(index);
    auto t = std::make_unique<OpenTable>(fs);
    t->declare(layout);
    ASSERT_EQ(code(t->create("/k.tps")), 0);
    ASSERT_EQ(code(t->open("/k.tps", 0x42)), 0);
    const char* names[] = {"A", "C", "B"};
    for (int i = 0; i < 3; ++i) {
        testing::fill_person(t->buffer(), i + 1, names[i]);
        ASSERT_EQ(code(t->add()), 0);
    }
    ASSERT_EQ(code(t->build_key(2)), 0);
    auto order = [&](std::uint8_t key) {
        std::string s;
        for (const auto& [n, name] : in_key_order(*t, key))
            s += name[0];
        return s;
    };
    ASSERT_EQ(order(1), "ABC");
    ASSERT_EQ(order(2), "ABC");

    apply_current_sequence("CBA");
    std::string value;
    ASSERT_EQ(code(t->send("FULLBUILD=ON", value)), 0);
    // A full build of key 0 under new settings replaces the collation record. Key 1 follows it at
    // once, while key 2, an index, waits for its own build.
    ASSERT_EQ(code(t->build_key(0)), 0);
    // The other key kept current automatically follows the new tables at once.
    EXPECT_EQ(order(1), "CBA");
    testing::fill_person(t->buffer(), 0, "A");
    // With name A in the buffer, get(1) succeeds and leaves a row named A in the buffer under the
    // new collation.
    ASSERT_EQ(code(t->get(1)), 0);
    EXPECT_EQ(t->buffer().substr(4, 1), "A");
    // The index is rebuilt by its next build.
    ASSERT_EQ(code(t->build_key(2)), 0);
    EXPECT_EQ(order(2), "CBA");
    std::uint32_t n = 0;
    ASSERT_EQ(code(t->records(std::uint8_t{2}, n)), 0);
    // The rebuilt index holds 3 entries, one per row.
    EXPECT_EQ(n, 3u);

    // Settings equal to the table's own: a full build of one key touches only that key.
    ASSERT_EQ(code(t->send("FULLBUILD=ON", value)), 0);
    ASSERT_EQ(code(t->build_key(0)), 0);
    EXPECT_EQ(order(1), "CBA");
    ASSERT_EQ(code(t->close()), 0);
    // The program's collation is restored so later tests start from the settings saved at the top.
    set_current_collation(saved);
}

}  // namespace
}  // namespace fb::tps
