// Adds, changes and deletes through two tables given the same work, one whose
// pager takes its shortcuts (remembered descents, counters kept aside until
// the commit) and one whose pager does not: the files hold the same records
// after every step, alone and in transactions, committed or rolled back, with
// another program adding rows between two of ours; both pass the check.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/open_table.h"
#include "tps/physical_file.h"
#include "tps/record_kinds.h"
#include "tps/test_layouts.h"
#include "tps/transaction.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;

// kName is what the tables are created and opened under; kFile is the file that records_of opens
// directly with a pager, below the table layer.
constexpr const char* kName = "/d/p";
constexpr const char* kFile = "/d/p.TPS";

// Results are compared as plain ints, so a refusal counts as agreement when both sides refuse with
// the same code.
int code(const Status& s) {
    return static_cast<int>(s.code);
}

// Every record of the file but the transaction reference (it carries the
// time of the commit), as an idle reader sees them.
std::vector<std::string> records_of(platform::FileSystem& fs) {
    std::vector<std::string> out;
    std::unique_ptr<Pager> p;
    const Status opened = Pager::open(fs, kFile, Access::Read, Share::DenyNone, false, p);
    EXPECT_TRUE(opened.ok()) << code(opened) << " " << opened.extended_code;
    if (!opened.ok()) return out;
    Cursor c;
    bool found = false;
    EXPECT_TRUE(p->first(c, found).ok());
    while (found) {
        if (c.key_view() != transaction_key()) out.emplace_back(c.record_view());
        EXPECT_TRUE(p->next(c, found).ok());
    }
    // The check runs on the same read-only pager before end_access, so every comparison of the two
    // files also checks that each tree is sound.
    IntegrityReport r = check_integrity(*p);
    EXPECT_TRUE(r.ok) << r.fault;
    EXPECT_TRUE(p->end_access().ok());
    return out;
}

// Each side owns its own in-memory file system, so the two tables never touch one file; fs is
// declared before table, so it exists when table(fs) is built.
struct Side {
    explicit Side(bool shortcuts) : table(fs) {
        EXPECT_TRUE(fs.make_directory("/d").ok());
        table.declare(testing::people_with_note());
        EXPECT_EQ(code(table.create(kName)), 0);
        EXPECT_EQ(code(table.open(kName, 0x42)), 0);
        Pager& pager = table.physical_file()->pager();
        // Both shortcuts go on or off together, so plain_ is the reference every result of fast_
        // is held to.
        pager.set_remember_paths(shortcuts);
        pager.set_keep_aside(shortcuts);
    }
    platform::MemoryFileSystem fs;
    OpenTable table;
};

class RowWritesTwins : public ::testing::TestWithParam<unsigned> {
  protected:
    RowWritesTwins() : rng_(GetParam()) {}

    // fast_ runs first, then plain_. An ASSERT here only leaves this function, which is why the
    // callers test HasFatalFailure.
    void both(const char* what, const std::function<int(Side&)>& op) {
        const int a = op(fast_);
        const int b = op(plain_);
        ASSERT_EQ(a, b) << what << " step " << step_;
    }
    void expect_same_records() {
        const std::vector<std::string> a = records_of(fast_.fs);
        const std::vector<std::string> b = records_of(plain_.fs);
        ASSERT_EQ(a, b) << "step " << step_;
        // Fails the round when three records or fewer remain, so two near-empty files cannot pass
        // by matching.
        ASSERT_GT(a.size(), 3u);
    }

    static void fill(OpenTable& t, int num, const std::string& name) {
        testing::fill_person(t.buffer(), num, name);
    }

    void random_step() {
        static const char* const names[] = {"anna", "boris", "vera", "gleb", "dina"};
        const std::string name = names[rng_() % 5];
        // Every random value is drawn once per step, outside the lambdas, so both sides get
        // identical work. One note in three is empty; otherwise it is 1 to 250 copies of one
        // letter.
        const std::string note(rng_() % 3 == 0 ? 0 : 1 + rng_() % 250, 'a' + rng_() % 26);
        // Ranges over 1..next_, and next_ is not yet added: at the start, next_ = 1 gives existing
        // = 1, a row neither side has, so get or add must fail alike.
        const int existing = 1 + static_cast<int>(rng_() % static_cast<unsigned>(next_));
        // Two draws in five add, then one each for a clash, a change and a delete.
        switch (rng_() % 5) {
            case 0:
            case 1: {
                // The number is taken before both() runs; bumping next_ inside the lambda would
                // give the two sides different rows.
                const int num = next_++;
                both("add", [&](Side& s) {
                    fill(s.table, num, name);
                    s.table.memos()[0] = note;
                    return code(s.table.add());
                });
                break;
            }
            case 2:
                both("add a clash", [&](Side& s) {
                    fill(s.table, existing, name);
                    return code(s.table.add());
                });
                break;
            case 3:
                both("change", [&](Side& s) {
                    fill(s.table, existing, "");
                    const int got = code(s.table.get(0));
                    if (got != 0) return got;
                    // Only name.size() bytes go in at offset 4, and any later bytes of the row
                    // stay as read, the same on both sides.
                    std::memcpy(s.table.buffer().data() + 4, name.data(), name.size());
                    // An empty note leaves the stored memo as it was instead of clearing it.
                    if (!note.empty()) s.table.memos()[0] = note;
                    return code(s.table.put());
                });
                break;
            default:
                both("delete", [&](Side& s) {
                    fill(s.table, existing, "");
                    const int got = code(s.table.get(0));
                    if (got != 0) return got;
                    return code(s.table.erase());
                });
                break;
        }
        ++step_;
    }

    Side fast_{true};
    Side plain_{false};
    std::mt19937 rng_;
    int next_ = 1;
    int step_ = 0;
};

TEST_P(RowWritesTwins, SameRecordsAloneInTransactionsAfterRollbacksAndBesideAnotherProgram) {
    // The 16 rounds cycle four times through the four kinds of work, and the files are compared
    // after each round.
    for (int round = 0; round < 16; ++round) {
        // Between 10 and 69 steps per round.
        const int steps = 10 + static_cast<int>(rng_() % 60);
        switch (round % 4) {
            case 0:  // every operation commits on its own
                for (int i = 0; i < steps && !HasFatalFailure(); ++i)
                    random_step();
                break;
            case 1:    // in a transaction, committed
            case 2: {  // in a transaction, rolled back midway through the work
                const bool roll_back = round % 4 == 2;
                // Each file system gets its own transaction, and each pager is logged out before
                // the first step.
                Transaction fast_tx(fast_.fs), plain_tx(plain_.fs);
                ASSERT_EQ(code(fast_tx.logout(fast_.table.physical_file()->pager())), 0);
                ASSERT_EQ(code(plain_tx.logout(plain_.table.physical_file()->pager())), 0);
                for (int i = 0; i < steps && !HasFatalFailure(); ++i)
                    random_step();
                if (roll_back) {
                    fast_tx.rollback();
                    plain_tx.rollback();
                } else {
                    ASSERT_EQ(code(fast_tx.commit()), 0);
                    ASSERT_EQ(code(plain_tx.commit()), 0);
                }
                break;
            }
            default: {  // another program adds rows between two of ours
                random_step();
                // Both files get the same foreign rows. Numbers such as 100030..100034 for round 3
                // lie far above next_, so random_step never picks them as existing rows.
                for (Side* s : {&fast_, &plain_}) {
                    OpenTable other(s->fs);
                    other.declare(testing::people_with_note());
                    other.set_per_thread(true);  // a physical file of its own
                    ASSERT_EQ(code(other.open(kName, 0x42)), 0);
                    for (int i = 0; i < 5; ++i) {
                        fill(other, 100000 + round * 10 + i, "other");
                        other.memos()[0] = "from another program";
                        ASSERT_EQ(code(other.add()), 0);
                    }
                    // Closed before our steps resume, so our tables next write over a commit they
                    // did not make.
                    ASSERT_EQ(code(other.close()), 0);
                }
                for (int i = 0; i < steps && !HasFatalFailure(); ++i)
                    random_step();
                break;
            }
        }
        // Stops before comparing once any assertion has ended a step or a round early.
        if (HasFatalFailure()) return;
        expect_same_records();
        if (HasFatalFailure()) return;
    }
    for (Side* s : {&fast_, &plain_}) {
        std::uint32_t rows = 0;
        ASSERT_EQ(code(s->table.records(rows)), 0);
        EXPECT_GT(rows, 10u);
    }
}

// Each seed gives one random sequence, and both sides follow it.
INSTANTIATE_TEST_SUITE_P(Seeds, RowWritesTwins, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace fb::tps
