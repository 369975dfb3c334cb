// Creating a table only when it is missing: a table that exists, or that
// another program creates and fills between a failed open and the creation,
// keeps its rows; programs that find a file missing at the same moment all
// end up adding to one table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/memory_file.h"
#include "tps/open_table.h"
#include "tps/test_layouts.h"

namespace fb::tps {
namespace {

int code(const Status& s) {
    return static_cast<int>(s.code);
}

std::unique_ptr<OpenTable> people(platform::FileSystem& fs) {
    auto t = std::make_unique<OpenTable>(fs);
    t->declare(testing::people_with_note());
    return t;
}

Status add(OpenTable& t, int num) {
    testing::fill_person(t.buffer(), num, "p" + std::to_string(num));
    t.memos()[0] = "note " + std::to_string(num);
    return t.add();
}

// The numbers of the table's rows; empty when it cannot be opened.
std::set<int> numbers(platform::FileSystem& fs, const std::string& name) {
    std::set<int> out;
    auto t = people(fs);
    if (!t->open(name, 0x42).ok()) return out;
    EXPECT_EQ(code(t->set()), 0);
    while (t->next().ok()) {
        std::int32_t n = 0;
        std::memcpy(&n, t->buffer().data(), 4);
        out.insert(n);
        EXPECT_EQ(testing::trimmed_memo(t->memos()[0]), "note " + std::to_string(n));
    }
    return out;
}

class CreateIfMissingTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(fs_.make_directory("/d").ok()); }
    platform::MemoryFileSystem fs_;
};

TEST_F(CreateIfMissingTest, TableFilledBetweenAFailedOpenAndTheCreationKeepsItsRows) {
    for (const std::string name : {"/d/books", "/d/shared\\!jop.tps"}) {
        SCOPED_TRACE(name);
        auto late = people(fs_);
        ASSERT_EQ(code(late->open(name, 0x42)), 2);

        // Another program finds the table missing too, creates it and adds rows.
        auto early = people(fs_);
        ASSERT_EQ(code(early->create_if_missing(name)), 0);
        ASSERT_EQ(code(early->open(name, 0x42)), 0);
        for (int i = 1; i <= 3; ++i)
            ASSERT_EQ(code(add(*early, i)), 0);

        // The late program's creation keeps them, while the early one is open
        // and after it closed.
        ASSERT_EQ(code(late->create_if_missing(name)), 0);
        ASSERT_EQ(code(late->open(name, 0x42)), 0);
        ASSERT_EQ(code(add(*late, 4)), 0);
        ASSERT_EQ(code(early->close()), 0);
        ASSERT_EQ(code(late->close()), 0);
        ASSERT_EQ(code(late->create_if_missing(name)), 0);
        EXPECT_EQ(numbers(fs_, name), (std::set<int>{1, 2, 3, 4}));

        // Plain create still starts the table afresh.
        ASSERT_EQ(code(late->create(name)), 0);
        EXPECT_EQ(numbers(fs_, name), std::set<int>{});
    }
}

TEST_F(CreateIfMissingTest, MissingTableIsCreatedBesideTheOthersOfItsFile) {
    auto first = people(fs_);
    ASSERT_EQ(code(first->create_if_missing("/d/all\\!sec.tps")), 0);
    ASSERT_EQ(code(first->open("/d/all\\!sec.tps", 0x42)), 0);
    ASSERT_EQ(code(add(*first, 7)), 0);
    ASSERT_EQ(code(first->close()), 0);

    auto second = people(fs_);
    ASSERT_EQ(code(second->create_if_missing("/d/all\\!sby.tps")), 0);
    EXPECT_EQ(numbers(fs_, "/d/all\\!sec.tps"), std::set<int>{7});
    EXPECT_EQ(numbers(fs_, "/d/all\\!sby.tps"), std::set<int>{});
    EXPECT_FALSE(second->is_open());
}

TEST_F(CreateIfMissingTest, FailuresLeaveTheFileAsItWas) {
    auto existing = people(fs_);
    ASSERT_EQ(code(existing->create_if_missing("/d/books")), 0);
    ASSERT_EQ(code(existing->open("/d/books", 0x42)), 0);
    ASSERT_EQ(code(add(*existing, 1)), 0);
    ASSERT_EQ(code(existing->close()), 0);

    // A declaration that differs from the stored table is refused, not a reason to re-create.
    TableLayout other = testing::people_with_note();
    other.fields[1].size = 6;
    OpenTable differs(fs_);
    differs.declare(other);
    EXPECT_EQ(code(differs.create_if_missing("/d/books")), 47);
    EXPECT_EQ(numbers(fs_, "/d/books"), std::set<int>{1});

    // Without a declaration a missing table cannot be made; an existing one is left alone.
    OpenTable undeclared(fs_);
    EXPECT_EQ(code(undeclared.create_if_missing("/d/books")), 0);
    EXPECT_EQ(code(undeclared.create_if_missing("/d/books\\!other")), 47);
    EXPECT_EQ(numbers(fs_, "/d/books"), std::set<int>{1});

    EXPECT_EQ(code(people(fs_)->create_if_missing("/d/missing/books")), 3);
    EXPECT_EQ(code(people(fs_)->create_if_missing("")), 45);
}

// Two processes find the file missing at the same moment; each creates it
// when still missing and adds its rows. Every row of both is there after.
TEST(CreateIfMissingProcesses, ProgramsCreatingAtOnceLoseNoRows) {
    char dir[] = "/tmp/fb_create_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    constexpr int kRounds = 10;
    constexpr int kRows = 10;
    for (int round = 0; round < kRounds; ++round) {
        const std::string name = std::string(dir) + "/r" + std::to_string(round);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t children[2];
        for (int w = 0; w < 2; ++w) {
            children[w] = fork();
            ASSERT_GE(children[w], 0);
            if (children[w] == 0) {
                close(go[1]);
                char byte = 0;
                if (read(go[0], &byte, 1) != 0) _exit(2);  // waits for the parent's close
                auto t = people(platform::os_file_system());
                Status s = t->open(name, 0x42);
                if (s.code == Error::FileNotFound) {
                    if (!t->create_if_missing(name).ok()) _exit(3);
                    s = t->open(name, 0x42);
                }
                if (!s.ok()) _exit(4);
                for (int i = 0; i < kRows; ++i)
                    if (!add(*t, (w + 1) * 1000 + i).ok()) _exit(5);
                _exit(t->close().ok() ? 0 : 6);
            }
        }
        close(go[0]);
        close(go[1]);  // both start now
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        std::set<int> expected;
        for (int w = 0; w < 2; ++w)
            for (int i = 0; i < kRows; ++i)
                expected.insert((w + 1) * 1000 + i);
        EXPECT_EQ(numbers(platform::os_file_system(), name), expected) << "round " << round;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fb::tps
