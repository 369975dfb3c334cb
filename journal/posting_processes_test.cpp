// Two programs posting to the same two accounts at the same moments, many
// times each: afterwards every account's turnovers are exactly the sum of the
// operations that stand posted, so no amount was lost or counted twice.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <string>
#include <vector>

#include "journal/posting_fixture.h"

extern char** environ;

namespace fb::journal {
namespace {

constexpr int kPostsEach = 40;

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int exit_status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::int64_t kopecks(double roubles) {
    return std::llround(roubles * 100);
}

class PostingProcesses : public PostingTest {};

TEST_F(PostingProcesses, TwoProgramsPostingToOneAccountLoseNoAmount) {
    put_account({.nom = "100"});
    put_account({.nom = "200", .type = "П"});
    // The programs open the files themselves.
    sby_.reset();
    jop_.reset();

    const std::string count = std::to_string(kPostsEach);
    const pid_t a = spawn({FB_POST_MANY, folder_, count, "1"});
    const pid_t b = spawn({FB_POST_MANY, folder_, count, "2"});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(exit_status(a), 0);
    EXPECT_EQ(exit_status(b), 0);

    sby_.emplace(dict::FileId::SBY);
    jop_.emplace(dict::FileId::JOP);
    int operations = 0, posted = 0;
    std::int64_t sum = 0;
    dict::JopRecord& op = records().JOP;
    for (bool ok = jop_->file().first(0); ok; ok = jop_->file().next()) {
        ++operations;
        if (op.R_LONG1() != 1) continue;
        ++posted;
        sum += kopecks(op.SUMMA());
    }
    EXPECT_EQ(operations, 2 * kPostsEach);
    EXPECT_EQ(posted, 2 * (kPostsEach - kPostsEach / 4));
    const std::optional<Turnovers> debit = turnovers("100");
    const std::optional<Turnovers> credit = turnovers("200");
    ASSERT_TRUE(debit && credit);
    EXPECT_EQ(kopecks(debit->deb), sum);
    EXPECT_EQ(kopecks(debit->debr), sum);
    EXPECT_EQ(kopecks(credit->kre), sum);
    EXPECT_EQ(kopecks(credit->krer), sum);
    EXPECT_EQ(debit->kre + debit->krer + credit->deb + credit->debr, 0);
}

}  // namespace
}  // namespace fb::journal
