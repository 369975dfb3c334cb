// Changes over the dirty budget: the changed leaves that leave memory for the
// spill file must still be seen by finds and walks, commit exactly, vanish on
// a rollback, and a spill that cannot be written must fail the commit without
// touching the committed file.
#include "tps/spill_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"
#include "tps/record_kinds.h"
#include "tps/transaction.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;
using Model = std::map<std::string, std::string>;

const std::string kPath = "/books/data.tps";
constexpr std::uint64_t kTinyBudget = 4000;  // a few leaves

std::string key_of(int i) {
    std::string k = "R";
    k += static_cast<char>(i >> 16);
    k += static_cast<char>(i >> 8);
    k += static_cast<char>(i);
    return k;
}

std::string data_of(int i, int version) {
    return std::string(20 + i % 50, static_cast<char>('a' + (i + version) % 26));
}

class SpillTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(mem_.make_directory("/books").ok()); }

    std::unique_ptr<Pager> open_pager() {
        std::unique_ptr<Pager> p;
        EXPECT_TRUE(Pager::open(mem_, kPath, Access::ReadWrite, Share::DenyNone, true, p).ok());
        return p;
    }

    void put(Pager& p, int i, int version) {
        const std::string key = key_of(i);
        ASSERT_TRUE(p.store(key + data_of(i, version), key.size()).ok());
        model_[key] = data_of(i, version);
    }
    void erase(Pager& p, int i) {
        ASSERT_TRUE(p.erase(key_of(i)).ok());
        model_.erase(key_of(i));
    }

    // Every record, by a forward walk, a backward walk and a find of each.
    static Model walk(Pager& p) {
        Model out;
        Cursor c;
        bool found = false;
        EXPECT_TRUE(p.first(c, found).ok());
        while (found) {
            out[std::string(c.key_view())] = std::string(c.data_view());
            EXPECT_TRUE(p.next(c, found).ok());
        }
        std::size_t back = 0;
        EXPECT_TRUE(p.last(c, found).ok());
        while (found) {
            ++back;
            EXPECT_TRUE(p.previous(c, found).ok());
        }
        EXPECT_EQ(back, out.size());
        for (const auto& [k, d] : out) {
            EXPECT_TRUE(p.find_exact(k, c, found).ok());
            EXPECT_TRUE(found) << "find of a walked record";
            if (found) {
                EXPECT_EQ(std::string(c.data_view()), d);
            }
        }
        return out;
    }

    // A fresh pager's view of the committed file, with its tree checked.
    Model committed() {
        auto p = open_pager();
        EXPECT_TRUE(p->begin_access().ok());
        IntegrityReport report = check_integrity(*p);
        EXPECT_TRUE(report.ok) << report.fault;
        Model m = walk(*p);
        EXPECT_TRUE(p->end_access().ok());
        EXPECT_TRUE(p->close().ok());
        return m;
    }

    void commit_base(int rows) {
        auto p = open_pager();
        ASSERT_TRUE(p->begin_access().ok());
        for (int i = 0; i < rows; i += 2)
            put(*p, i, 0);
        ASSERT_TRUE(p->end_access().ok());
        ASSERT_TRUE(p->close().ok());
    }

    platform::MemoryFileSystem mem_;
    Model model_;
};

struct Work {
    const char* name;
    int base_rows;  // committed first, every other number
    std::function<void(SpillTest&, Pager&)> change;
};

// A change with everything a transaction does: appends, inserts between
// committed records, rewrites, deletes that empty and release pages, and
// reading back pages spilled long ago in between.
void mixed(SpillTest& t, Pager& p, void (SpillTest::*put)(Pager&, int, int),
           void (SpillTest::*erase)(Pager&, int)) {
    std::mt19937 rng(7);
    for (int i = 1; i < 3000; i += 2)
        (t.*put)(p, i, 1);
    for (int n = 0; n < 1500; ++n)
        (t.*put)(p, static_cast<int>(rng() % 3000), 2);
    for (int i = 400; i < 1400; ++i)
        (t.*erase)(p, i);
    for (int i = 3000; i < 5000; ++i)
        (t.*put)(p, i, 3);
}

class SpillWork : public SpillTest, public ::testing::WithParamInterface<Work> {
  public:
    using SpillTest::erase;
    using SpillTest::put;
};

TEST_P(SpillWork, SeesItsSpilledChangesAndCommitsThemExactly) {
    const Work& w = GetParam();
    if (w.base_rows > 0) commit_base(w.base_rows);
    auto p = open_pager();
    p->set_dirty_budget(kTinyBudget);
    ASSERT_TRUE(p->begin_access().ok());
    p->set_in_transaction(true);  // one long change, as a transaction holds it
    w.change(*this, *p);
    ASSERT_GT(p->spilled_pages(), 20u);
    EXPECT_EQ(walk(*p), model_) << "finds and walks see the spilled changes";
    ASSERT_GT(p->spilled_pages(), 20u);
    p->set_in_transaction(false);
    ASSERT_TRUE(p->end_access().ok());
    EXPECT_EQ(p->spilled_pages(), 0u);
    EXPECT_FALSE(p->has_changes());
    EXPECT_EQ(walk(*p), model_) << "the committing pager";
    ASSERT_TRUE(p->end_access().ok());
    ASSERT_TRUE(p->close().ok());
    EXPECT_EQ(committed(), model_) << "a fresh reader";
}

void PrintTo(const Work& w, std::ostream* os) {
    *os << w.name;
}

const Work kWork[] = {
    {"AppendsToANewFile", 0,
     [](SpillTest& t, Pager& p) {
         auto& s = static_cast<SpillWork&>(t);
         for (int i = 0; i < 6000; ++i)
             s.put(p, i, 0);
     }},
    {"MixedChangesToACommittedFile", 3000,
     [](SpillTest& t, Pager& p) { mixed(t, p, &SpillWork::put, &SpillWork::erase); }},
    {"DeletesMostOfACommittedFile", 8000,
     [](SpillTest& t, Pager& p) {
         auto& s = static_cast<SpillWork&>(t);
         for (int i = 0; i < 8000; i += 2) {
             if (i % 10 != 0) s.erase(p, i);
         }
         for (int i = 1; i < 2000; i += 6)
             s.put(p, i, 4);
     }},
};

INSTANTIATE_TEST_SUITE_P(Spill, SpillWork, ::testing::ValuesIn(kWork),
                         [](const ::testing::TestParamInfo<Work>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SpillTest, RollbackLeavesTheFileAsBeforeAndTheSpillEmpty) {
    commit_base(3000);
    const Model before = model_;
    const std::vector<std::uint8_t> bytes = mem_.contents(kPath);
    auto p = open_pager();
    p->set_dirty_budget(kTinyBudget);
    ASSERT_TRUE(p->begin_access().ok());
    p->set_in_transaction(true);
    for (int i = 1; i < 6000; i += 2)
        put(*p, i, 5);
    ASSERT_GT(p->spilled_pages(), 20u);
    p->drop_changes();
    p->set_in_transaction(false);
    EXPECT_EQ(p->spilled_pages(), 0u);
    EXPECT_FALSE(p->has_changes());
    ASSERT_TRUE(p->end_access().ok());
    EXPECT_EQ(mem_.contents(kPath), bytes);
    EXPECT_EQ(walk(*p), before) << "the same pager reads the committed state";
    ASSERT_TRUE(p->end_access().ok());
    ASSERT_TRUE(p->close().ok());
    EXPECT_EQ(committed(), before);
}

TEST_F(SpillTest, AnotherOpenerSeesOnlyTheCommittedStateUntilTheCommit) {
    commit_base(2000);
    const Model before = model_;
    auto writer = open_pager();
    writer->set_dirty_budget(kTinyBudget);
    ASSERT_TRUE(writer->begin_access().ok());
    writer->set_in_transaction(true);
    for (int i = 1; i < 4000; i += 2)
        put(*writer, i, 6);
    ASSERT_GT(writer->spilled_pages(), 20u);

    std::unique_ptr<Pager> reader;
    ASSERT_TRUE(Pager::open(mem_, kPath, Access::Read, Share::DenyNone, false, reader).ok());
    EXPECT_EQ(walk(*reader), before);
    ASSERT_TRUE(reader->end_access().ok());

    writer->set_in_transaction(false);
    ASSERT_TRUE(writer->end_access().ok());
    EXPECT_EQ(walk(*reader), model_) << "the reader learns of the commit";
    ASSERT_TRUE(reader->end_access().ok());
    ASSERT_TRUE(reader->close().ok());
    ASSERT_TRUE(writer->close().ok());
}

// Committed leaves of many sizes, then new small pages: giving the new pages
// slots moves committed leaves of the higher zones, which become changed pages
// during the commit itself and go to the spill file there.
TEST_F(SpillTest, CommittedLeavesMovedByTheCommitAreSpilledAndWrittenExactly) {
    {
        auto p = open_pager();
        ASSERT_TRUE(p->begin_access().ok());
        for (int i = 0; i < 1200; ++i) {
            const std::string key = key_of(i);
            // Bytes that do not pack: these leaves keep their full size.
            std::string data(20 + (i / 40) * 97 % 3000, '\0');
            for (std::size_t b = 0; b < data.size(); ++b)
                data[b] = static_cast<char>((i * 131 + b * 7919) % 251);
            ASSERT_TRUE(p->store(key + data, key.size()).ok());
            model_[key] = data;
        }
        ASSERT_TRUE(p->end_access().ok());
        ASSERT_TRUE(p->close().ok());
    }
    auto p = open_pager();
    p->set_dirty_budget(kTinyBudget);
    ASSERT_TRUE(p->begin_access().ok());
    p->set_in_transaction(true);
    for (int i = 100000; i < 103000; ++i)
        put(*p, i, 10);
    ASSERT_GT(p->spilled_pages(), 20u);
    p->set_dirty_budget(1);  // every page a move changes is over the budget
    p->set_in_transaction(false);
    ASSERT_TRUE(p->end_access().ok());
    ASSERT_TRUE(p->close().ok());
    EXPECT_EQ(committed(), model_);
}

// Two files of one transaction, both over the budget: each is prepared (its
// spilled pages written from the spill file, those with a committed home kept
// there) before any finishes; a rollback drops both spills.
TEST_F(SpillTest, ATransactionOverTwoSpillingFilesCommitsOrRollsBackBoth) {
    const std::string other = "/books/other.tps";
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        model_.clear();
        commit_base(2000);
        const Model before = model_;
        const std::vector<std::uint8_t> bytes = mem_.contents(kPath);
        auto a = open_pager();
        std::unique_ptr<Pager> b;
        ASSERT_TRUE(Pager::open(mem_, other, Access::ReadWrite, Share::DenyNone, true, b).ok());
        a->set_dirty_budget(kTinyBudget);
        b->set_dirty_budget(kTinyBudget);
        Model other_model;
        {
            Transaction t(mem_);
            ASSERT_TRUE(t.logout(*a).ok());
            ASSERT_TRUE(t.logout(*b).ok());
            for (int i = 0; i < 4000; ++i) {
                if (i % 2 == 1) put(*a, i, 8);
                const std::string key = key_of(i);
                ASSERT_TRUE(b->store(key + data_of(i, 9), key.size()).ok());
                other_model[key] = data_of(i, 9);
            }
            ASSERT_GT(a->spilled_pages(), 20u);
            ASSERT_GT(b->spilled_pages(), 20u);
            if (commit) {
                ASSERT_TRUE(t.commit().ok());
            } else {
                t.rollback();
            }
        }
        EXPECT_EQ(a->spilled_pages(), 0u);
        EXPECT_EQ(b->spilled_pages(), 0u);
        ASSERT_TRUE(a->close().ok());
        ASSERT_TRUE(b->close().ok());
        if (commit) {
            // Each file also holds the transaction's reference record.
            Model seen = committed();
            EXPECT_EQ(seen.erase(transaction_key()), 1u);
            EXPECT_EQ(seen, model_);
            std::unique_ptr<Pager> reader;
            ASSERT_TRUE(
                Pager::open(mem_, other, Access::Read, Share::DenyNone, false, reader).ok());
            seen = walk(*reader);
            EXPECT_EQ(seen.erase(transaction_key()), 1u);
            EXPECT_EQ(seen, other_model);
            ASSERT_TRUE(reader->end_access().ok());
        } else {
            EXPECT_EQ(mem_.contents(kPath), bytes);
            EXPECT_EQ(committed(), before);
            ASSERT_TRUE(mem_.remove(other).ok());
        }
        ASSERT_TRUE(mem_.remove(kPath).ok());
    }
}

// A spill write that fails (a full temp disk) keeps the page in memory; the
// change goes on, but its commit reports the failure and drops the changes,
// and the committed file stays as it was.
class FailedSpill : public SpillTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FailedSpill, FailsTheCommitAndLeavesTheFile) {
    const bool sticky = GetParam();
    commit_base(2000);
    const Model before = model_;
    const std::vector<std::uint8_t> bytes = mem_.contents(kPath);
    auto p = open_pager();
    p->set_dirty_budget(kTinyBudget);
    ASSERT_TRUE(p->begin_access().ok());
    p->set_in_transaction(true);
    mem_.fail_write(1, sticky);  // the first write is a spill
    for (int i = 1; i < 4000; i += 2)
        put(*p, i, 7);
    EXPECT_EQ(walk(*p), model_) << "nothing is lost before the commit";
    p->set_in_transaction(false);
    const Status s = p->end_access();
    EXPECT_EQ(s.code, static_cast<Error>(platform::IoStatus::kIoError));
    mem_.clear_faults();
    EXPECT_FALSE(p->has_changes());
    EXPECT_EQ(mem_.contents(kPath), bytes);
    EXPECT_EQ(walk(*p), before);
    ASSERT_TRUE(p->end_access().ok());
    ASSERT_TRUE(p->close().ok());
    EXPECT_EQ(committed(), before);
}

INSTANTIATE_TEST_SUITE_P(Spill, FailedSpill, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "EveryWriteFails" : "OneWriteFails");
                         });

// The spill file itself: places are reused by images of the same length and
// entries keep their address when renamed.
TEST(SpillFile, ReusesPlacesAndRenamesInPlace) {
    platform::MemoryFileSystem mem;
    SpillFile spill(mem, "/data.tps");
    auto image = [](int units, std::uint8_t fill) {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(units) * kUnit, fill);
    };
    const std::vector<std::uint8_t> key = {'k'};
    ASSERT_TRUE(spill.put(-1, Bytes(image(2, 1)), Bytes(key)).ok());
    ASSERT_TRUE(spill.put(-2, Bytes(image(3, 2)), Bytes(key)).ok());
    const std::uint64_t first = spill.find(-1)->offset;
    spill.erase(-1);
    ASSERT_TRUE(spill.put(-3, Bytes(image(3, 3)), Bytes(key)).ok());
    EXPECT_NE(spill.find(-3)->offset, first) << "a 3-unit image never takes a 2-unit place";
    ASSERT_TRUE(spill.put(-4, Bytes(image(2, 4)), Bytes(key)).ok());
    EXPECT_EQ(spill.find(-4)->offset, first);

    SpillFile::Entry* e = spill.find(-2);
    spill.rename(-2, 17);
    EXPECT_EQ(spill.find(-2), nullptr);
    EXPECT_EQ(spill.find(17), e);
    EXPECT_EQ(e->number, 17);
    std::vector<std::uint8_t> back;
    for (const auto& [n, fill, units] :
         {std::tuple{PageNo{17}, 2, 3}, {PageNo{-3}, 3, 3}, {PageNo{-4}, 4, 2}}) {
        ASSERT_TRUE(spill.read(*spill.find(n), back).ok());
        EXPECT_EQ(back, image(units, static_cast<std::uint8_t>(fill))) << n;
    }
    spill.clear();
    EXPECT_TRUE(spill.empty());
    EXPECT_EQ(mem.open_count(), 0u) << "the scratch file is closed";
}

}  // namespace
}  // namespace fb::tps
