// Overwrites kept aside until the commit: a pager keeping them and a pager
// storing each at once, given the same operations, report the same results
// and commit the same bytes, through rollbacks, failed commit writes and
// another program's changes; a commit stopped at any write and followed by a
// crash shows every counter of the commit or none.
#include <gtest/gtest.h>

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

// One path for every file here; each Side has its own MemoryFileSystem, so the twins' files are
// separate files under the same name.
constexpr const char* kPath = "/kept.tps";

// The key part of counter n: 'C' then a digit, so n from 0 to 5 gives two-byte keys "C0".."C5"
// that sort before every "R" key; the 2 passed as key_length below matches it.
std::string counter_key(int n) {
    return std::string("C") + static_cast<char>('0' + n);
}

// The key, then the value in decimal, padded with '.' or cut to `length` data bytes:
// counter_record(1, 42) is "C142" plus six dots, 10 bytes. The default length keeps every
// overwrite of a counter the same length, which is the case that may be kept aside.
std::string counter_record(int n, std::uint32_t value, std::size_t length = 8) {
    std::string r = counter_key(n) + std::to_string(value);
    r.resize(counter_key(n).size() + length, '.');
    return r;
}

// One pager on its own in-memory file system, created on open; keep chooses whether its overwrites
// may be kept aside. A failed open is only reported, so the test goes on.
struct Side {
    explicit Side(bool keep) : keep_aside(keep) {
        EXPECT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, true, pager).ok());
        pager->set_keep_aside(keep);
    }
    // Declared before pager, so it exists when the constructor opens the file and outlives the
    // pager when a Side is destroyed.
    platform::MemoryFileSystem fs;
    std::unique_ptr<Pager> pager;
    bool keep_aside;
};

// What both sides must agree on: the status code, a flag (found, inserted or integrity ok, by the
// step) and record bytes (or the integrity fault text).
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

// The parameter seeds one generator; every random value is drawn before an operation runs, so both
// sides get the same operation with the same arguments, in the same order.
class KeptAsideTwins : public ::testing::TestWithParam<unsigned> {
  protected:
    KeptAsideTwins() : rng_(GetParam()) {}

    // Runs op on the keeping side, then the storing side. The ASSERTs return only from here, so
    // callers check HasFatalFailure afterwards.
    void both(const char* what, const std::function<Outcome(Side&)>& op) {
        const Outcome a = op(keeping_);
        const Outcome b = op(storing_);
        ASSERT_EQ(a.status, b.status) << what << " step " << step_;
        ASSERT_EQ(a.found, b.found) << what << " step " << step_;
        ASSERT_EQ(a.record, b.record) << what << " step " << step_;
    }
    // Meaningful only where both sides committed or gave their changes up: kept-aside records
    // reach their pages only at commit.
    void expect_same_bytes() {
        ASSERT_EQ(keeping_.fs.contents(kPath), storing_.fs.contents(kPath)) << "step " << step_;
    }

    // "R" and two bytes of n below 2000, high byte first: n = 300 gives 'R', 0x01, 0x2C. Repeats
    // are likely, so inserts and erases of existing and missing keys both occur.
    std::string other_key() {
        std::string k = "R";
        const std::uint32_t n = rng_() % 2000;
        k.push_back(static_cast<char>(n >> 8));
        k.push_back(static_cast<char>(n));
        return k;
    }

    // how 0..3 picks exact, at-or-after, after or before. With step_on the cursor steps once more,
    // backward for before and forward otherwise, and found then tells whether the step moved; the
    // record is kept only when found.
    Outcome find(Pager& p, const std::string& key, int how, bool step_on) {
        Cursor c;
        Outcome o;
        Status s = how == 0   ? p.find_exact(key, c, o.found)
                   : how == 1 ? p.find_at_or_after(key, c, o.found)
                   : how == 2 ? p.find_after(key, c, o.found)
                              : p.find_before(key, c, o.found);
        if (s.ok() && o.found && step_on) {
            bool more = false;
            s = how == 3 ? p.previous(c, more) : p.next(c, more);
            o.found = more;
        }
        o.status = code(s);
        if (o.found) o.record = std::string(c.record_view());
        return o;
    }

    // Of 100 picks: 40 same-length counter overwrites, 3 of another length, 3 stores, 3 erases and
    // 3 insert_new of counters, 15 inserts and 8 erases of R records, 2 integrity checks and 23
    // finds, so kept-aside counters meet every other kind of change.
    void random_step() {
        const int counter = static_cast<int>(rng_() % 6);
        const std::uint32_t value = static_cast<std::uint32_t>(rng_() % 100000);
        const unsigned pick = rng_() % 100;
        if (pick < 40) {
            const std::string r = counter_record(counter, value);
            both("overwrite", [&](Side& s) { return status_of(s.pager->overwrite(r, 2)); });
        } else if (pick < 43) {  // another length: stored as such
            const std::string r = counter_record(counter, value, 3 + rng_() % 12);
            both("overwrite, new length",
                 [&](Side& s) { return status_of(s.pager->overwrite(r, 2)); });
        } else if (pick < 46) {
            const std::string r = counter_record(counter, value);
            both("store counter", [&](Side& s) { return status_of(s.pager->store(r, 2)); });
        } else if (pick < 49) {
            const std::string k = counter_key(counter);
            both("erase counter", [&](Side& s) { return status_of(s.pager->erase(k)); });
        } else if (pick < 52) {
            const std::string r = counter_record(counter, value);
            both("insert counter", [&](Side& s) {
                Cursor existing;
                bool inserted = false;
                Outcome o = status_of(s.pager->insert_new(r, 2, existing, inserted));
                // found carries inserted; when the counter exists, its record must read the same
                // on both sides, kept-aside value included.
                o.found = inserted;
                if (!inserted && existing.valid()) o.record = std::string(existing.record_view());
                return o;
            });
        } else if (pick < 67) {
            const std::string k = other_key();
            const std::string r = k + std::string(20 + rng_() % 300, 'x');
            both("insert", [&](Side& s) { return status_of(s.pager->insert(r, k.size())); });
        } else if (pick < 75) {
            const std::string k = other_key();
            both("erase", [&](Side& s) { return status_of(s.pager->erase(k)); });
        } else if (pick < 77) {
            // Runs in the middle of an access, with changes still uncommitted; both sides must
            // give the same verdict and fault text.
            both("integrity check", [&](Side& s) {
                IntegrityReport r = check_integrity(*s.pager);
                Outcome o;
                o.found = r.ok;
                o.record = r.fault;
                return o;
            });
        } else {
            const std::string k = rng_() % 2 == 0 ? counter_key(counter) : other_key();
            const int how = static_cast<int>(rng_() % 4);
            const bool step_on = rng_() % 2 == 0;
            both("find", [&](Side& s) { return find(*s.pager, k, how, step_on); });
        }
        ++step_;
    }

    // end_access commits and begin_access starts the next access; after it the two files must hold
    // the same bytes.
    void commit_both() {
        both("commit", [](Side& s) {
            Status st = s.pager->end_access();
            if (st.ok()) st = s.pager->begin_access();
            return status_of(st);
        });
        expect_same_bytes();
    }

    // Exact finds of all six counters, so no kept-aside value may outlive a rollback, a failed
    // commit or another program's stores.
    void find_counters(const char* what) {
        for (int n = 0; n < 6; ++n) {
            const std::string k = counter_key(n);
            both(what, [&](Side& s) { return find(*s.pager, k, 0, false); });
        }
    }

    Side keeping_{true};
    Side storing_{false};
    std::mt19937 rng_;
    int step_ = 0;
};

TEST_P(KeptAsideTwins, SameResultsAndBytesThroughCommitsRollbacksFailedWritesAndOtherPrograms) {
    both("begin", [](Side& s) { return status_of(s.pager->begin_access()); });
    for (int round = 0; round < 30; ++round) {
        const int steps = 50 + static_cast<int>(rng_() % 200);
        // Chosen before the steps so that, for ending 1, the whole round runs inside a
        // transaction.
        const unsigned ending = rng_() % 4;
        if (ending == 1) {
            keeping_.pager->set_in_transaction(true);
            storing_.pager->set_in_transaction(true);
        }
        for (int i = 0; i < steps; ++i) {
            random_step();
            if (HasFatalFailure()) return;
        }
        switch (ending) {
            case 0:
                commit_both();
                break;
            // Drops the changes before leaving the transaction, so end_access finds nothing to
            // commit.
            case 1:  // rolled back: what was kept aside goes with the rest
                both("rollback", [](Side& s) {
                    s.pager->drop_changes();
                    s.pager->set_in_transaction(false);
                    return status_of(s.pager->end_access());
                });
                both("begin", [](Side& s) { return status_of(s.pager->begin_access()); });
                expect_same_bytes();
                find_counters("find after rollback");
                break;
            case 2: {  // a write of the commit fails: nothing of it stays
                // The nth write from here on fails, 1 to 6, so the commit can stop at different
                // writes; faults are cleared before the next access reads the file.
                const std::uint64_t nth = 1 + rng_() % 6;
                keeping_.fs.fail_write(nth);
                storing_.fs.fail_write(nth);
                both("failed commit", [](Side& s) { return status_of(s.pager->end_access()); });
                keeping_.fs.clear_faults();
                storing_.fs.clear_faults();
                both("begin", [](Side& s) { return status_of(s.pager->begin_access()); });
                expect_same_bytes();
                find_counters("find after failed commit");
                break;
            }
            // Both twins end their access and go idle; a third pager on the same file system
            // stores all six counters as value + 7. The next begin_access must see the file's
            // change count moved and give up what it cached.
            default: {  // another program rewrites the counters between two of ours
                commit_both();
                both("end", [](Side& s) { return status_of(s.pager->end_access()); });
                const std::uint32_t value = static_cast<std::uint32_t>(rng_() % 1000);
                auto change = [&](Side& s) {
                    std::unique_ptr<Pager> other;
                    Status st =
                        Pager::open(s.fs, kPath, Access::ReadWrite, Share::DenyNone, false, other);
                    if (st.ok()) st = other->begin_access();
                    for (int n = 0; st.ok() && n < 6; ++n)
                        st = other->store(counter_record(n, value + 7), 2);
                    if (st.ok()) st = other->end_access();
                    if (st.ok()) st = other->close();
                    return status_of(st);
                };
                both("another program", change);
                both("begin", [](Side& s) { return status_of(s.pager->begin_access()); });
                find_counters("find after another program");
                expect_same_bytes();
                break;
            }
        }
        if (HasFatalFailure()) return;
    }
    // The bytes of both sides already match after this commit, so one integrity check covers both.
    commit_both();
    IntegrityReport r = check_integrity(*keeping_.pager);
    ASSERT_TRUE(r.ok) << r.fault;
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeptAsideTwins, ::testing::Values(1u, 2u, 3u, 4u));

// Every record count in the file: the records R..., and the two counters
// that count them.
struct Counts {
    // The records whose key part starts with "R".
    std::uint32_t rows = 0;
    std::string first_counter;
    std::string second_counter;
};

// Reads the file through a new pager, whose first access refreshes the header and recovers an
// interrupted commit. It counts records from the first key at or after "R" while keys start with
// "R", then reads counters C0 and C1.
Counts read_counts(platform::FileSystem& fs) {
    Counts out;
    std::unique_ptr<Pager> p;
    EXPECT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, false, p).ok());
    EXPECT_TRUE(p->begin_access().ok());
    Cursor c;
    bool found = false;
    EXPECT_TRUE(p->find_at_or_after(std::string("R"), c, found).ok());
    while (found && c.key_view().starts_with("R")) {
        ++out.rows;
        EXPECT_TRUE(p->next(c, found).ok());
    }
    EXPECT_TRUE(p->find_exact(counter_key(0), c, found).ok());
    if (found) out.first_counter = std::string(c.record_view());
    EXPECT_TRUE(p->find_exact(counter_key(1), c, found).ok());
    if (found) out.second_counter = std::string(c.record_view());
    IntegrityReport r = check_integrity(*p);
    EXPECT_TRUE(r.ok) << r.fault;
    EXPECT_TRUE(p->end_access().ok());
    return out;
}

// Stops the second commit at write 1, 2, 3 and so on; each run rebuilds the file from nothing. C0
// and C1 start committed at 0.
TEST(KeptAsideCrash, ACommitStoppedAtAnyWriteShowsAllItsCountersOrNone) {
    for (std::uint64_t stop = 1;; ++stop) {
        SCOPED_TRACE("stopped at write " + std::to_string(stop));
        platform::MemoryFileSystem fs;
        {
            std::unique_ptr<Pager> p;
            ASSERT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, true, p).ok());
            ASSERT_TRUE(p->begin_access().ok());
            ASSERT_TRUE(p->store(counter_record(0, 0), 2).ok());
            ASSERT_TRUE(p->store(counter_record(1, 0), 2).ok());
            ASSERT_TRUE(p->end_access().ok());
            ASSERT_TRUE(p->close().ok());
        }
        bool committed = false;
        {
            std::unique_ptr<Pager> p;
            ASSERT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, false, p).ok());
            ASSERT_TRUE(p->begin_access().ok());
            // 300 rounds, each inserting one 33-byte R record and overwriting C0 with i and C1
            // with 2 * i at the same length, so the last values are 300 and 600 and may stay kept
            // aside until the commit.
            for (std::uint32_t i = 1; i <= 300; ++i) {
                std::string k = "R";
                k.push_back(static_cast<char>(i >> 8));
                k.push_back(static_cast<char>(i));
                ASSERT_TRUE(p->insert(k + std::string(30, 'r'), k.size()).ok());
                ASSERT_TRUE(p->overwrite(counter_record(0, i), 2).ok());
                ASSERT_TRUE(p->overwrite(counter_record(1, 2 * i), 2).ok());
            }
            fs.fail_write(stop, true);
            committed = p->end_access().ok();
            fs.crash();
        }
        fs.clear_faults();
        const Counts seen = read_counts(fs);
        // No rows means none of the commit shows: end_access must have failed and the counters are
        // still 0. Otherwise all of it shows, even when end_access failed after the commit point.
        if (seen.rows == 0) {
            ASSERT_FALSE(committed);
            ASSERT_EQ(seen.first_counter, counter_record(0, 0));
            ASSERT_EQ(seen.second_counter, counter_record(1, 0));
        } else {
            ASSERT_EQ(seen.rows, 300u);
            ASSERT_EQ(seen.first_counter, counter_record(0, 300));
            ASSERT_EQ(seen.second_counter, counter_record(1, 600));
        }
        // The first stop that let end_access succeed lies past the commit's last write; 500 bounds
        // the search.
        if (committed) break;
        ASSERT_LT(stop, 500u) << "the commit never finished";
    }
}

}  // namespace
}  // namespace fb::tps
