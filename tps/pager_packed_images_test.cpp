// Finds through packed page images must change nothing but speed: two files
// given the same operations, one through a pager that keeps few decoded pages
// and reads records from packed images, one that keeps no images, report the
// same results after every step: inside and outside an access, after this
// pager's own changes and commits, after a rollback, and when another program
// adds, deletes and rewrites records between a find and the step after it.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"
#include "tps/pager_testing.h"

namespace fb::tps {
namespace {

using testing::code;

using platform::Access;
using platform::Share;

constexpr const char* kPath = "/images.tps";

struct Side {
    explicit Side(bool images) {
        EXPECT_TRUE(Pager::open(fs, kPath, Access::ReadWrite, Share::DenyNone, true, pager).ok());
        // No clean budget: only the last 20 clean pages stay decoded.
        pager->set_cache_budgets(0, images ? 64u << 20 : 0);
        // Changed leaves spill early: commits renumber pages never read back.
        pager->set_dirty_budget(16u << 10);
    }
    Status other_program(const std::function<Status(Pager&)>& change) {
        return testing::as_other_program(fs, kPath, change);
    }
    platform::MemoryFileSystem fs;
    std::unique_ptr<Pager> pager;
};

struct Outcome {
    int status = 0;
    bool found = false;
    std::string record;
    std::string after;  // the record a step from it reached
    bool operator==(const Outcome&) const = default;
};

class PackedImages : public ::testing::TestWithParam<unsigned> {
  protected:
    PackedImages() : rng_(GetParam()) {}

    void both(const char* what, const std::function<Outcome(Pager&)>& op) {
        const Outcome a = op(*fast_.pager);
        const Outcome b = op(*plain_.pager);
        ASSERT_EQ(a.status, b.status) << what << " step " << step_;
        ASSERT_EQ(a.found, b.found) << what << " step " << step_;
        ASSERT_EQ(a.record, b.record) << what << " step " << step_;
        ASSERT_EQ(a.after, b.after) << what << " step " << step_;
    }
    void both_status(const char* what, const std::function<Status(Pager&)>& op) {
        both(what, [&](Pager& p) {
            Outcome o;
            o.status = code(op(p));
            return o;
        });
    }

    // Row-like keys: a common start and a big-endian number.
    std::string key(std::uint32_t n) {
        std::string k = "row/";
        for (int shift = 24; shift >= 0; shift -= 8)
            k.push_back(static_cast<char>((n >> shift) & 0xFF));
        return k;
    }
    std::string any_key() { return key(static_cast<std::uint32_t>(rng_() % kKeys)); }
    std::string record(const std::string& k, char fill) {
        // Text padded with spaces, as rows are: the pages are packed.
        std::string r = k + std::string(1, fill);
        r.append(40 + rng_() % 80, fill);
        r.append(200 + rng_() % 300, ' ');
        return r;
    }

    // Finds a key; when found, steps on (or back) from it, with `between`
    // run between the two (another program's changes).
    void find(const std::string& k, const std::function<void()>& between = {}) {
        const bool forward = rng_() % 2 == 0;
        Cursor cursors[2];
        int side = 0;
        both("find", [&](Pager& p) {
            Cursor& c = cursors[side++];
            Outcome o;
            Status s = p.find_exact(k, c, o.found);
            // An idle read ends as every operation does, letting commits in.
            if (!p.active()) {
                const Status e = p.end_access();
                if (s.ok()) s = e;
            }
            o.status = code(s);
            if (o.found) o.record = std::string(c.record_view());
            return o;
        });
        if (HasFatalFailure()) return;
        if (between) between();
        if (HasFatalFailure()) return;
        side = 0;
        both("step", [&](Pager& p) {
            Cursor& c = cursors[side++];
            Outcome o;
            if (!c.valid()) return o;
            Status s = forward ? p.next(c, o.found) : p.previous(c, o.found);
            if (!p.active()) {
                const Status e = p.end_access();
                if (s.ok()) s = e;
            }
            o.status = code(s);
            if (o.found) o.after = std::string(c.record_view());
            return o;
        });
    }

    void change_own() {
        const std::string k = any_key();
        switch (rng_() % 3) {
            case 0: {
                const std::string r = record(k, 'n');
                both_status("store", [&](Pager& p) { return p.store(r, k.size()); });
                break;
            }
            case 1:
                both_status("erase", [&](Pager& p) { return p.erase(k); });
                break;
            default: {
                const std::string r = record(k, 'o');
                both_status("overwrite", [&](Pager& p) { return p.overwrite(r, k.size()); });
                break;
            }
        }
    }

    // Another program rewrites, adds and deletes rows around `k` (and the row
    // itself) and elsewhere.
    void other_program_around(const std::string& k) {
        std::vector<std::pair<std::string, bool>> changes;  // record or key, erase?
        const std::uint32_t at =
            (static_cast<std::uint8_t>(k[4]) << 24) | (static_cast<std::uint8_t>(k[5]) << 16) |
            (static_cast<std::uint8_t>(k[6]) << 8) | static_cast<std::uint8_t>(k[7]);
        for (int d = -2; d <= 2; ++d) {
            const std::string near = key(at + static_cast<std::uint32_t>(d));
            if (rng_() % 3 == 0)
                changes.emplace_back(near, true);
            else
                changes.emplace_back(record(near, 'x'), false);
        }
        for (int i = 0; i < 30; ++i) {
            const std::string far = any_key();
            changes.emplace_back(rng_() % 4 == 0 ? far : record(far, 'y'), rng_() % 4 == 0);
        }
        auto change = [&](Pager& other) -> Status {
            for (const auto& [r, erase] : changes) {
                if (erase) {
                    Status s = other.erase(std::string_view(r).substr(0, 8));
                    if (!s.ok() && s.extended_code != 780) return s;
                } else {
                    FB_TRY(other.store(r, 8));
                }
            }
            return Status::success();
        };
        ASSERT_TRUE(fast_.other_program(change).ok());
        ASSERT_TRUE(plain_.other_program(change).ok());
    }

    static constexpr std::uint32_t kKeys = 3000;
    Side fast_{true};
    Side plain_{false};
    std::mt19937 rng_;
    int step_ = 0;
};

TEST_P(PackedImages, FindsAndStepsAsWithoutImages) {
    both_status("begin", [](Pager& p) { return p.begin_access(); });
    for (std::uint32_t n = 0; n < kKeys; n += 2) {
        const std::string k = key(n);
        const std::string r = record(k, 'a');
        both_status("load", [&](Pager& p) { return p.insert(r, k.size()); });
    }
    both_status("commit", [](Pager& p) { return p.end_access(); });

    for (int round = 0; round < 12; ++round) {
        // Idle reads: every find and step is an operation of its own.
        for (int i = 0; i < 150; ++i, ++step_) {
            find(any_key());
            if (HasFatalFailure()) return;
        }
        // Another program changes rows between a find and the next step.
        for (int i = 0; i < 4; ++i, ++step_) {
            const std::string k = any_key();
            find(k, [&] { other_program_around(k); });
            if (HasFatalFailure()) return;
        }
        // Our own changes, read back inside the access, then committed or
        // rolled back.
        const bool roll_back = rng_() % 3 == 0;
        both_status("begin", [](Pager& p) { return p.begin_access(); });
        if (roll_back) {
            fast_.pager->set_in_transaction(true);
            plain_.pager->set_in_transaction(true);
        }
        for (int i = 0; i < 60; ++i, ++step_) {
            change_own();
            find(any_key());
            if (HasFatalFailure()) return;
        }
        if (roll_back) {
            both_status("rollback", [](Pager& p) {
                p.drop_changes();
                p.set_in_transaction(false);
                return p.end_access();
            });
        } else {
            both_status("commit", [](Pager& p) { return p.end_access(); });
        }
        ASSERT_EQ(fast_.fs.contents(kPath), plain_.fs.contents(kPath)) << "round " << round;
    }
    EXPECT_GT(fast_.pager->image_finds(), 500u) << "the images were never used";
    EXPECT_EQ(plain_.pager->image_finds(), 0u);
    IntegrityReport r = check_integrity(*fast_.pager);
    ASSERT_TRUE(r.ok) << r.fault;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PackedImages, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace fb::tps
