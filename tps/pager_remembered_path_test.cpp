// Remembered descents must change nothing but speed: two files given the same
// operations, one through a pager that reuses remembered paths and one through
// a pager that descends from the root every time, report the same results and
// hold the same bytes after every commit, also when another program changes
// the file between two operations, when a transaction is rolled back and when
// a write of a commit fails.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"
#include "tps/pager_testing.h"

namespace fb::tps {
namespace {

using testing::code;

using platform::Access;
using platform::Share;

constexpr const char* kPath = "/twin.tps";

// One file with our pager and, when asked, another program's pager on it.
struct Side {
    explicit Side(bool remember) {
        EXPECT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, true, pager).ok());
        pager->set_remember_paths(remember);
    }
    Status other_program(const std::function<Status(Pager&)>& change) {
        return testing::as_other_program(fs, kPath, change);
    }
    platform::MemoryFileSystem fs;
    std::unique_ptr<Pager> pager;
};

// What an operation reported: its status and the record it reached.
struct Outcome {
    int status = 0;
    bool found = false;
    std::string record;
};

Outcome status_of(const Status& s) {
    Outcome o;
    o.status = code(s);
    return o;
}

class Twins : public ::testing::TestWithParam<unsigned> {
  protected:
    Twins() : rng_(GetParam()) {}

    // Runs op on both sides and expects the same outcome.
    void both(const char* what, const std::function<Outcome(Pager&)>& op) {
        const Outcome a = op(*fast_.pager);
        const Outcome b = op(*plain_.pager);
        ASSERT_EQ(a.status, b.status) << what << " step " << step_;
        ASSERT_EQ(a.found, b.found) << what << " step " << step_;
        ASSERT_EQ(a.record, b.record) << what << " step " << step_;
    }
    void expect_same_bytes() {
        ASSERT_EQ(fast_.fs.contents(kPath), plain_.fs.contents(kPath)) << "step " << step_;
    }

    // Keys that share long prefixes and arrive partly in ascending runs, as
    // the counters, rows and key entries of a table do.
    std::string key() {
        static const char* const groups[] = {"counter/", "row/", "entry/a/", "entry/b/"};
        std::string k = groups[rng_() % 4];
        const unsigned pick = rng_() % 3;
        std::uint32_t n = pick == 0 ? next_++ : pick == 1 ? rng_() % (next_ + 1) : rng_() % 64;
        for (int shift = 24; shift >= 0; shift -= 8)
            k.push_back(static_cast<char>((n >> shift) & 0xFF));
        return k;
    }
    std::string record(const std::string& k) {
        std::string r = k;
        r.append(rng_() % 10 == 0 ? 600 + rng_() % 2000 : 8 + rng_() % 120,
                 static_cast<char>('a' + rng_() % 26));
        return r;
    }

    void random_step() {
        const std::string k = key();
        recent_[step_ % recent_.size()] = k;
        switch (rng_() % 9) {
            case 0:
            case 1:
            case 2: {
                const std::string r = record(k);
                both("insert", [&](Pager& p) { return status_of(p.insert(r, k.size())); });
                break;
            }
            case 3: {
                const std::string r = record(k);
                both("store", [&](Pager& p) { return status_of(p.store(r, k.size())); });
                break;
            }
            case 4:
            case 5:
                both("erase", [&](Pager& p) { return status_of(p.erase(k)); });
                break;
            default: {
                const int how = static_cast<int>(rng_() % 4);
                const bool step_on = rng_() % 2 == 0;
                both("find", [&](Pager& p) {
                    Cursor c;
                    Outcome o;
                    Status s = how == 0   ? p.find_exact(k, c, o.found)
                               : how == 1 ? p.find_at_or_after(k, c, o.found)
                               : how == 2 ? p.find_after(k, c, o.found)
                                          : p.find_before(k, c, o.found);
                    if (s.ok() && o.found && step_on) {
                        bool more = false;
                        s = how == 3 ? p.previous(c, more) : p.next(c, more);
                        o.found = more;
                    }
                    o.status = code(s);
                    if (o.found) o.record = std::string(c.record_view());
                    return o;
                });
                break;
            }
        }
        ++step_;
    }

    // Finds of the keys used last: they take remembered paths.
    void find_recent(const char* what) {
        for (const std::string& k : recent_) {
            both(what, [&](Pager& p) {
                Cursor c;
                Outcome o;
                o.status = code(p.find_exact(k, c, o.found));
                if (o.found) o.record = std::string(c.record_view());
                return o;
            });
        }
    }

    void commit_both() {
        both("commit", [](Pager& p) {
            Status s = p.end_access();
            if (s.ok()) s = p.begin_access();
            return status_of(s);
        });
        expect_same_bytes();
    }

    Side fast_{true};
    Side plain_{false};
    std::mt19937 rng_;
    std::uint32_t next_ = 0;
    std::array<std::string, 4> recent_;
    int step_ = 0;
};

TEST_P(Twins, SameResultsAndBytesThroughCommitsOtherProgramsRollbacksAndFailedWrites) {
    both("begin", [](Pager& p) { return status_of(p.begin_access()); });
    for (int round = 0; round < 24; ++round) {
        const int steps = 150 + static_cast<int>(rng_() % 250);
        const unsigned ending = rng_() % 4;
        if (ending == 1) {
            fast_.pager->set_in_transaction(true);
            plain_.pager->set_in_transaction(true);
        }
        for (int i = 0; i < steps; ++i) {
            random_step();
            if (HasFatalFailure()) return;
        }
        switch (ending) {
            case 0:  // a commit
                commit_both();
                break;
            case 1:  // a transaction rolled back, then the file used on
                both("rollback", [](Pager& p) {
                    p.drop_changes();
                    p.set_in_transaction(false);
                    return status_of(p.end_access());
                });
                both("begin", [](Pager& p) { return status_of(p.begin_access()); });
                expect_same_bytes();
                break;
            case 2: {  // a write of the commit fails
                const std::uint64_t nth = 1 + rng_() % 6;
                fast_.fs.fail_write(nth);
                plain_.fs.fail_write(nth);
                both("failed commit", [](Pager& p) { return status_of(p.end_access()); });
                fast_.fs.clear_faults();
                plain_.fs.clear_faults();
                both("begin", [](Pager& p) { return status_of(p.begin_access()); });
                commit_both();
                break;
            }
            default: {  // another program changes the file between two of ours
                commit_both();
                find_recent("find before another program");
                both("end", [](Pager& p) { return status_of(p.end_access()); });
                std::vector<std::pair<std::string, std::size_t>> records;
                for (int i = 0; i < 200; ++i) {
                    const std::string k = key();
                    records.emplace_back(record(k), k.size());
                }
                // The keys we used last get new records: a path we remembered
                // must not lead to the pages as they were.
                for (const std::string& k : recent_)
                    records.emplace_back(k + "other program", k.size());
                const bool erase_some = rng_() % 2 == 0;
                auto change = [&](Pager& other) -> Status {
                    for (const auto& [r, key_length] : records) {
                        if (erase_some && r.size() % 3 == 0) {
                            Status s = other.erase(std::string_view(r).substr(0, key_length));
                            if (!s.ok() && s.extended_code != 780) return s;
                        } else {
                            FB_TRY(other.store(r, key_length));
                        }
                    }
                    return Status::success();
                };
                ASSERT_TRUE(fast_.other_program(change).ok());
                ASSERT_TRUE(plain_.other_program(change).ok());
                both("begin", [](Pager& p) { return status_of(p.begin_access()); });
                expect_same_bytes();
                find_recent("find after another program");
                break;
            }
        }
        if (HasFatalFailure()) return;
    }
    commit_both();
    ASSERT_GT(fast_.pager->recalled_paths(), 1000u) << "the remembered paths were never used";
    ASSERT_EQ(plain_.pager->recalled_paths(), 0u);
    IntegrityReport r = check_integrity(*fast_.pager);
    ASSERT_TRUE(r.ok) << r.fault;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Twins, ::testing::Values(1u, 2u, 3u, 4u));

// A descent whose header refresh recovers an interrupted commit (which reads a
// record itself and drops the cache) must not keep pages of that read: a step
// past the last leaf or a delete climbs the whole path.
TEST(DescentAfterRecovery, StartsFromTheRecoveredTree) {
    platform::MemoryFileSystem fs;
    std::unique_ptr<Pager> writer;
    ASSERT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, true, writer).ok());
    ASSERT_TRUE(writer->begin_access().ok());
    auto key_of = [](int i) { return "k" + std::to_string(10000 + i); };
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(writer->insert(key_of(i) + std::string(40, 'v'), 6).ok());
    ASSERT_TRUE(writer->end_access().ok());
    // A commit stopped at its commit point: the shadow area announced, no
    // page written home.
    ASSERT_TRUE(writer->begin_access().ok());
    for (int i = 3000; i < 3100; ++i)
        ASSERT_TRUE(writer->insert(key_of(i) + "new", 6).ok());
    ASSERT_TRUE(writer->prepare().ok());
    fs.crash_keeping([](const platform::PendingWrite&) { return true; });
    writer.reset();

    const struct {
        const char* what;
        std::function<Status(Pager&, bool&)> run;
    } cases[] = {
        {"step past the end",
         [&](Pager& p, bool& found) {
             Cursor c;
             return p.find_after(key_of(5000), c, found);
         }},
        {"step before the start",
         [&](Pager& p, bool& found) {
             Cursor c;
             return p.find_before(key_of(0), c, found);
         }},
        {"last record",
         [&](Pager& p, bool& found) {
             Cursor c;
             Status s = p.find_before(key_of(5000), c, found);
             found = found && c.key_view() == key_of(3099);
             return s;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Pager> reader;
        ASSERT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, false, reader).ok());
        bool found = true;
        ASSERT_TRUE(c.run(*reader, found).ok());
        ASSERT_EQ(found, std::string(c.what) == "last record");
        ASSERT_TRUE(reader->end_access().ok());
    }
    // A delete whose descent recovers: the separators above stay sound.
    std::unique_ptr<Pager> deleter;
    ASSERT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, false, deleter).ok());
    ASSERT_TRUE(deleter->begin_access().ok());
    for (int i = 0; i < 3100; i += 2)
        ASSERT_TRUE(deleter->erase(key_of(i)).ok()) << i;
    ASSERT_TRUE(deleter->end_access().ok());
    IntegrityReport r = check_integrity(*deleter);
    ASSERT_TRUE(r.ok) << r.fault;
    ASSERT_EQ(r.records, 1u + 1550u);
}

}  // namespace
}  // namespace fb::tps
