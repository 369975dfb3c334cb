/*
 * Tests the zone arithmetic against FakeFile, a map from page number to page id and size that
 * stands in for the pages. Its move_page fails the test when a page moves from an empty slot or
 * onto a live one. expect_dense checks after each step that every page lies in the zone of its
 * size, on a slot boundary, and that the zone counts match.
 */
#include "tps/zones.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace fb::tps {
namespace {

// Pages as slot -> (id, size); moves are checked for landing on free units.
class FakeFile : public PageMover {
  public:
    struct Slot {
        int id;
        int units;
    };
    std::map<PageNo, Slot> pages;
    int moves = 0;

    Status move_page(PageNo from, PageNo to) override {
        auto it = pages.find(from);
        EXPECT_NE(it, pages.end()) << "moving a page that is not there: " << from;
        // The error also stops the Zones method that asked for the move.
        if (it == pages.end()) return Status::check(1891);
        Slot s = it->second;
        pages.erase(it);
        EXPECT_TRUE(free(to, s.units)) << "moving onto a live page at " << to;
        pages[to] = s;
        ++moves;
        return Status::success();
    }

    bool free(PageNo at, int units) const {
        for (const auto& [n, s] : pages) {
            // Two unit ranges overlap exactly when each one starts before the other ends.
            if (n < at + units && at < n + s.units) return false;
        }
        return true;
    }
};

void expect_dense(const Zones& z, const FakeFile& f) {
    ASSERT_TRUE(z.valid());
    std::map<int, std::uint32_t> per_zone;
    for (const auto& [n, s] : f.pages) {
        ASSERT_EQ(z.zone_of(n), s.units) << "page " << s.id << " at " << n;
        // Each page must start a whole slot counted from its zone's start.
        ASSERT_EQ((n - z.start[s.units]) % s.units, 0);
        ++per_zone[s.units];
    }
    for (int k = 1; k < kZones; ++k)
        ASSERT_EQ(per_zone[k], z.pages_in(k)) << "zone " << k;
}

TEST(Zones, FirstPageOfANewFileIsPageZero) {
    Zones z;
    FakeFile f;
    PageNo slot = -1;
    // In a new file, gap_below cannot move zone 1, so gap_above shifts every empty zone above by
    // 1. That is why each zone from 2 on starts at unit 1.
    ASSERT_TRUE(z.allocate(1, f, slot).ok());
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(z.end[1], 1u);
    for (int k = 2; k < kZones; ++k)
        EXPECT_EQ(z.start[k], 1u);
    // The file ends one unit past the header.
    EXPECT_EQ(z.file_end(), 512u + 256);
}

TEST(Zones, ReleaseMovesTheLastPageIntoTheSlot) {
    Zones z;
    FakeFile f;
    for (int i = 0; i < 4; ++i) {
        PageNo slot;
        ASSERT_TRUE(z.allocate(2, f, slot).ok());
        f.pages[slot] = {i, 2};
    }
    expect_dense(z, f);
    // Page numbers here are slots 0, 2, 4 and 6, so second is slot 2 and the last page is at 6.
    const PageNo second = z.start[2] + 2;
    const int last_id = f.pages.rbegin()->second.id;
    // The page is removed before release, so moving the last page into the slot lands on free
    // units.
    f.pages.erase(second);
    ASSERT_TRUE(z.release(second, f).ok());
    EXPECT_EQ(f.pages.at(second).id, last_id);
    expect_dense(z, f);
    // 9999 lies in no zone, so release fails with check 1735.
    EXPECT_EQ(z.release(9999, f).extended_code, 1735);
}

TEST(Zones, RandomAllocationsAndReleasesStayDense) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        Zones z;
        FakeFile f;
        int next_id = 0;
        for (int step = 0; step < 1500; ++step) {
            const unsigned op = rng() % 10;
            if (op < 6 || f.pages.empty()) {
                // Small pages are common, large ones rare.
                const int k = rng() % 4 == 0 ? 1 + static_cast<int>(rng() % 59)
                                             : 1 + static_cast<int>(rng() % 4);
                PageNo slot;
                ASSERT_TRUE(z.allocate(k, f, slot).ok());
                ASSERT_TRUE(f.free(slot, k)) << "slot " << slot << " not free";
                ASSERT_EQ(z.zone_of(slot), k);
                f.pages[slot] = {next_id++, k};
            } else if (op < 9) {
                auto it = f.pages.begin();
                std::advance(it, static_cast<long>(rng() % f.pages.size()));
                const PageNo n = it->first;
                f.pages.erase(it);
                ASSERT_TRUE(z.release(n, f).ok());
            } else {
                ASSERT_TRUE(z.compact(f).ok());
                // After compaction no gap below a zone could hold one of its pages.
                for (int k = 2; k < kZones; ++k) {
                    if (z.pages_in(k) >= 2)
                        ASSERT_LT(z.start[k] - z.end[k - 1], static_cast<unsigned>(k));
                    else
                        ASSERT_EQ(z.start[k], z.end[k - 1]);
                }
            }
            expect_dense(z, f);
        }
        std::uint64_t units = 0;
        for (const auto& [n, s] : f.pages)
            units += s.units;
        ASSERT_TRUE(z.compact(f).ok());
        expect_dense(z, f);
        // Compacted zones waste less than one page per zone.
        EXPECT_LT(z.end_unit(), units + 59u * 59u);
    }
}

}  // namespace
}  // namespace fb::tps
