// Random inserts and deletes checked against an ordered map, with commits and
// reopenings at random points and the integrity check after each reopening.
// A cursor kept across all of it steps after every operation and must reach
// what a fresh find after (before) its key reaches.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "platform/memory_file.h"
#include "tps/integrity.h"
#include "tps/pager.h"

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;

// What the model keeps per key: the whole record, key included, and the key's length.
struct Stored {
    std::size_t key_length;
    std::string record;
};

// All keys and data come from one seeded generator, so a seed replays the same run.
class Model {
  public:
    // Five 100-byte prefixes, fixed at construction, for the shared-prefix keys.
    explicit Model(unsigned seed) : rng_(seed) {
        for (auto& p : prefixes_)
            p = random_bytes(100);
    }

    // Half the keys are 1 to 6 bytes over four characters, a quarter are a shared prefix plus 0 to
    // 11 random bytes, and the rest are 1 to 40 random bytes, or, one time in ten, 1 to 3000.
    std::string random_key() {
        switch (rng_() % 4) {
            case 0:
            case 1: {  // short keys over a tiny alphabet: clashes and shared prefixes
                static const char alphabet[] = {'\0', '\1', 'a', '\xFF'};
                std::string k(1 + rng_() % 6, 'a');
                for (char& c : k)
                    c = alphabet[rng_() % 4];
                return k;
            }
            case 2:  // long shared prefixes (more than 63 bytes in common)
                return prefixes_[rng_() % prefixes_.size()] + random_bytes(rng_() % 12);
            default:
                return random_bytes(1 + (rng_() % 10 == 0 ? rng_() % 3000 : rng_() % 40));
        }
    }

    // Data lengths: 70% are 0 to 40 bytes, 20% 100 to 1499, 8% 2000 to 5999, and 2% just under
    // 15076 less the key length.
    std::string random_data(std::size_t key_length) {
        const unsigned pick = rng_() % 100;
        std::size_t n;
        if (pick < 70)
            n = rng_() % 41;
        else if (pick < 90)
            n = 100 + rng_() % 1400;
        else if (pick < 98)
            n = 2000 + rng_() % 4000;
        else
            n = 15076 - key_length - rng_() % 200;  // near the largest a page takes
        // Caps key plus data at 15076; e.g. a 3000-byte key with 13000 data bytes is cut to 12076.
        if (key_length + n > 15076) n = key_length > 15076 ? 0 : 15076 - key_length;
        // Half the data is one letter repeated, the rest random bytes.
        if (rng_() % 2 == 0) return std::string(n, static_cast<char>('A' + rng_() % 3));
        return random_bytes(n);
    }

    std::string random_bytes(std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(rng_() % 7 == 0 ? 0 : rng_());
        return s;
    }

    std::mt19937& rng() { return rng_; }

  private:
    std::mt19937 rng_;
    std::array<std::string, 5> prefixes_;
};

class PagerModelTest : public ::testing::TestWithParam<unsigned> {
  protected:
    void open() {
        ASSERT_TRUE(
            Pager::open(fs_, "/m.tps", Access::ReadWrite, Share::DenyNone, true, pager_).ok());
        ASSERT_TRUE(pager_->begin_access().ok());
    }
    // Commits, closes and reopens, then requires the integrity check to pass, to count one record
    // more than the model holds, and to agree with a full comparison.
    void reopen() {
        ASSERT_TRUE(pager_->end_access().ok());
        ASSERT_TRUE(pager_->close().ok());
        pager_.reset();
        open();
        IntegrityReport r = check_integrity(*pager_);
        ASSERT_TRUE(r.ok) << r.fault;
        ASSERT_EQ(r.records, map_.size() + 1);
        compare_all();
    }
    // Walks forward matching key and record for each entry, then backward matching keys, and
    // checks both walks end where the map does.
    void compare_all() {
        Cursor c;
        bool found = false;
        ASSERT_TRUE(pager_->first(c, found).ok());
        for (const auto& [key, stored] : map_) {
            ASSERT_TRUE(found) << "missing records at the end";
            ASSERT_EQ(c.key_view(), key);
            ASSERT_EQ(c.record_view(), stored.record);
            ASSERT_TRUE(pager_->next(c, found).ok());
        }
        ASSERT_FALSE(found) << "more records than the model";
        ASSERT_TRUE(pager_->last(c, found).ok());
        for (auto it = map_.rbegin(); it != map_.rend(); ++it) {
            ASSERT_TRUE(found);
            ASSERT_EQ(c.key_view(), it->first);
            ASSERT_TRUE(pager_->previous(c, found).ok());
        }
        ASSERT_FALSE(found);
    }
    // Each find is checked against its map counterpart: find_after against upper_bound,
    // find_at_or_after against lower_bound, find_before against the entry before lower_bound,
    // find_exact against count.
    void probe(const std::string& key) {
        Cursor c;
        bool found = false;
        ASSERT_TRUE(pager_->find_after(key, c, found).ok());
        auto after = map_.upper_bound(key);
        ASSERT_EQ(found, after != map_.end());
        if (found) {
            ASSERT_EQ(c.key_view(), after->first);
        }
        ASSERT_TRUE(pager_->find_at_or_after(key, c, found).ok());
        auto at = map_.lower_bound(key);
        ASSERT_EQ(found, at != map_.end());
        if (found) {
            ASSERT_EQ(c.key_view(), at->first);
        }
        ASSERT_TRUE(pager_->find_before(key, c, found).ok());
        ASSERT_EQ(found, at != map_.begin());
        if (found) {
            ASSERT_EQ(c.key_view(), std::prev(at)->first);
        }
        ASSERT_TRUE(pager_->find_exact(key, c, found).ok());
        ASSERT_EQ(found, map_.count(key) == 1);
    }

    // One step of the kept cursor, in a direction of its own random choice;
    // without a cursor it is placed at the first record at or after `from`.
    void step_kept(std::mt19937& rng, const std::string& from) {
        bool found = false;
        // A cursor that is not valid is placed anew; an empty kept_key_ records that nothing was
        // found.
        if (!kept_.valid()) {
            ASSERT_TRUE(pager_->find_at_or_after(from, kept_, found).ok());
            auto at = map_.lower_bound(from);
            ASSERT_EQ(found, at != map_.end());
            if (found) {
                ASSERT_EQ(kept_.key_view(), at->first);
            }
            kept_key_ = found ? at->first : std::string();
            return;
        }
        // Forward two steps in three.
        const bool forward = rng() % 3 != 0;
        ASSERT_TRUE((forward ? pager_->next(kept_, found) : pager_->previous(kept_, found)).ok());
        if (forward) {
            // Expectations use the last key the cursor held and the map as it is now, so a step
            // from a since-erased key must still reach its current neighbour.
            auto after = map_.upper_bound(kept_key_);
            ASSERT_EQ(found, after != map_.end()) << "after a kept cursor";
            if (found) {
                ASSERT_EQ(kept_.key_view(), after->first) << "after a kept cursor";
            }
        } else {
            auto at = map_.lower_bound(kept_key_);
            ASSERT_EQ(found, at != map_.begin()) << "before a kept cursor";
            if (found) {
                ASSERT_EQ(kept_.key_view(), std::prev(at)->first) << "before a kept cursor";
            }
        }
        // At either end the cursor stays where it was.
        if (!found) {
            ASSERT_EQ(kept_.key_view(), kept_key_);
        }
        kept_key_ = std::string(kept_.key_view());
        // Now and then the walk starts over elsewhere.
        if (rng() % 200 == 0) kept_.reset();
    }

    platform::MemoryFileSystem fs_;
    std::unique_ptr<Pager> pager_;
    std::map<std::string, Stored> map_;
    Cursor kept_;
    std::string kept_key_;
};

TEST_P(PagerModelTest, MatchesAnOrderedMap) {
    Model model(GetParam());
    auto& rng = model.rng();
    // The walk's own generator, so the cursor's choices leave the sequence of operations
    // unchanged.
    std::mt19937 walk_rng(GetParam() * 31u);
    open();
    for (int step = 0; step < 2500; ++step) {
        step_kept(walk_rng, "a");
        // A failed ASSERT in a helper returns only from that helper, so the test checks and stops
        // here.
        if (HasFatalFailure()) return;
        // 58% inserts, 32% erases, 5% commit and restart of the access, 2% reopenings, 3% probes.
        const unsigned op = rng() % 100;
        if (op < 58) {
            const std::string key = model.random_key();
            const std::string record = key + model.random_data(key.size());
            Status s = pager_->insert(record, key.size());
            // Inserting an existing key must report check 706 and leave the model as it was.
            if (map_.count(key) != 0) {
                ASSERT_EQ(s.extended_code, 706);
            } else {
                ASSERT_TRUE(s.ok()) << "check " << s.extended_code << " at step " << step;
                map_[key] = {key.size(), record};
            }
        } else if (op < 90) {
            if (map_.empty()) continue;
            // Erases the first stored key at or after a random key, wrapping to the first when
            // none is.
            auto it = map_.lower_bound(model.random_key());
            if (it == map_.end()) it = map_.begin();
            ASSERT_TRUE(pager_->erase(it->first).ok()) << "step " << step;
            map_.erase(it);
            const std::string absent = model.random_key();
            // Now and then an absent key is erased, which must report check 780.
            if (rng() % 10 == 0 && map_.count(absent) == 0) {
                ASSERT_EQ(pager_->erase(absent).extended_code, 780);
            }
        } else if (op < 95) {
            ASSERT_TRUE(pager_->end_access().ok());
            ASSERT_TRUE(pager_->begin_access().ok());
        } else if (op < 97) {
            reopen();
            if (HasFatalFailure()) return;
        } else {
            probe(model.random_key());
            if (HasFatalFailure()) return;
        }
    }
    reopen();
    // Empty it and check again.
    while (!map_.empty()) {
        ASSERT_TRUE(pager_->erase(map_.begin()->first).ok());
        map_.erase(map_.begin());
    }
    reopen();
}

TEST_P(PagerModelTest, ManyTinyRecords) {
    // Pages of hundreds of records split by count; deletes empty whole leaves.
    std::mt19937 rng(GetParam() * 7919u);
    std::mt19937 walk_rng(GetParam() * 37u);
    open();
    // Keys of 2 to 6 bytes valued 0 to 39, so records are tiny and keys clash often.
    auto tiny_key = [&] {
        std::string k(2 + rng() % 5, '\0');
        for (char& c : k)
            c = static_cast<char>(rng() % 40);
        return k;
    };
    for (int step = 0; step < 6000; ++step) {
        step_kept(walk_rng, std::string(1, static_cast<char>(walk_rng() % 40)));
        if (HasFatalFailure()) return;
        // 78% inserts, 20% runs of deletes, 1% commits and 1% reopenings.
        const unsigned op = rng() % 100;
        if (op < 78) {
            const std::string key = tiny_key();
            const std::string record = key + std::string(rng() % 6, static_cast<char>(rng()));
            Status s = pager_->insert(record, key.size());
            if (map_.count(key) != 0) {
                ASSERT_EQ(s.extended_code, 706);
            } else {
                ASSERT_TRUE(s.ok()) << "check " << s.extended_code;
                map_[key] = {key.size(), record};
            }
        } else if (op < 98) {
            // Delete a run of neighbours, so that leaves empty out.
            auto it = map_.lower_bound(tiny_key());
            for (int n = 0, run = 1 + static_cast<int>(rng() % 3); n < run && it != map_.end();
                 ++n) {
                ASSERT_TRUE(pager_->erase(it->first).ok());
                // map erase returns the next entry, so a run deletes 1 to 3 neighbouring keys.
                it = map_.erase(it);
            }
        } else if (op < 99) {
            ASSERT_TRUE(pager_->end_access().ok());
            ASSERT_TRUE(pager_->begin_access().ok());
        } else {
            reopen();
            if (HasFatalFailure()) return;
        }
    }
    reopen();
}

// Each test runs once for each of the five seeds.
INSTANTIATE_TEST_SUITE_P(Seeds, PagerModelTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

}  // namespace
}  // namespace fb::tps
