/*
 * Tests PageCache against what its header promises. They cover finds through chains with negative
 * numbers and renumbering, trimming clean pages down to the budget with a second chance for pages
 * used again, and the floor of clean pages kept whatever their weight. They also check weight
 * accounting as pages move between the clean and dirty lists, the number index against std::map
 * through random adds, removes and renumbers, and the order in which dirty pages are offered.
 */
#include "tps/page_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace fb::tps {
namespace {

std::unique_ptr<Page> make(PageNo n, bool dirty = false) {
    auto p = std::make_unique<Page>();
    p->number = n;
    p->dirty = dirty;
    return p;
}

TEST(PageCache, FindsPagesInTheirChainsAndFollowsRenumbering) {
    PageCache cache;
    // 0, 100 and 200 share chain 0, and -1 and -101 share chain 99, so finds and removals must
    // walk past other pages on the same chain.
    for (PageNo n : {0, 100, 200, -1, -101, 7})
        cache.add(make(n));
    EXPECT_EQ(cache.size(), 6u);
    for (PageNo n : {0, 100, 200, -1, -101, 7}) {
        ASSERT_NE(cache.find(n), nullptr) << n;
        EXPECT_EQ(cache.find(n)->number, n);
    }
    EXPECT_EQ(cache.find(300), nullptr);
    cache.renumber(cache.find(-101), 42);
    EXPECT_EQ(cache.find(-101), nullptr);
    EXPECT_EQ(cache.find(42)->number, 42);
    EXPECT_NE(cache.remove(100), nullptr);
    EXPECT_EQ(cache.find(100), nullptr);
    EXPECT_NE(cache.find(200), nullptr);
}

// Pages of 1000 bytes of estimate; a budget of 50 of them.
std::unique_ptr<Page> weighing(PageNo n, bool dirty = false) {
    auto p = make(n, dirty);
    p->estimate = 1000;
    return p;
}
constexpr std::uint64_t kFifty = 50 * 1000;

TEST(PageCache, TrimsTheLeastRecentlyUsedCleanPagesDownToTheBudget) {
    PageCache cache(kFifty);
    cache.begin_operation();
    for (PageNo n = 0; n < 150; ++n)
        cache.add(weighing(n));
    for (PageNo n = 1000; n < 1010; ++n)
        cache.add(weighing(n, true));
    // Every page was used after begin_operation, so the first page at the front of the clean list
    // ends the trim and nothing is dropped.
    cache.trim();
    EXPECT_EQ(cache.size(), 160u) << "pages of the current operation stay";

    // Pages 0..9 used again: they become the most recently used.
    for (PageNo n = 0; n < 10; ++n)
        cache.find(n);
    // Pages 0..9 were used since they were listed, so trim requeues them. Pages 10..109 then go:
    // 100 pages of 1000 bring 150000 clean bytes down to 50000.
    cache.begin_operation();
    cache.trim();
    EXPECT_EQ(cache.clean_count(), 50u);
    EXPECT_EQ(cache.clean_bytes(), kFifty);
    EXPECT_EQ(cache.dirty_count(), 10u);
    for (PageNo n = 1000; n < 1010; ++n)
        EXPECT_NE(cache.find(n), nullptr) << "dirty pages are never dropped";
    for (PageNo n = 0; n < 10; ++n)
        EXPECT_NE(cache.find(n), nullptr) << n;
    for (PageNo n = 110; n < 150; ++n)
        EXPECT_NE(cache.find(n), nullptr) << n;
    EXPECT_EQ(cache.find(10), nullptr);
    EXPECT_EQ(cache.find(109), nullptr);
}

TEST(PageCache, DirtyPagesLeaveTheBudgetAndCleanOnesRejoinIt) {
    PageCache cache(kFifty);
    cache.begin_operation();
    for (PageNo n = 0; n < 40; ++n)
        cache.add(weighing(n));
    EXPECT_EQ(cache.clean_bytes(), 40u * 1000);
    Page* p = cache.find(3);
    // Marking it dirty moves its 1000 from the clean weight to the dirty one.
    cache.mark_dirty(p);
    EXPECT_EQ(cache.dirty_count(), 1u);
    EXPECT_EQ(cache.clean_bytes(), 39u * 1000);
    // Changed while dirty: it weighs its new estimate once clean again.
    p->estimate = 5000;
    // Rejoining the clean list weighs the current estimate, 39000 + 5000 = 44000; remove then
    // subtracts the same 5000.
    cache.mark_clean(p);
    EXPECT_EQ(cache.dirty_count(), 0u);
    EXPECT_EQ(cache.clean_bytes(), 44u * 1000);
    EXPECT_NE(cache.remove(3), nullptr);
    EXPECT_EQ(cache.clean_bytes(), 39u * 1000);
    cache.begin_operation();
    cache.trim();
    EXPECT_EQ(cache.clean_count(), 39u) << "within the budget nothing is dropped";
}

TEST(PageCache, KeepsTwentyCleanPagesWhateverTheirWeight) {
    PageCache cache(1000);
    cache.begin_operation();
    for (PageNo n = 0; n < 30; ++n)
        cache.add(weighing(n));
    cache.begin_operation();
    // Trim checks the count before each drop, so it drops pages 0..10 and stops at 19 clean pages,
    // even though 19000 bytes still exceed the budget of 1000.
    cache.trim();
    EXPECT_EQ(cache.clean_count(), PageCache::kKeepClean - 1);
    EXPECT_NE(cache.find(29), nullptr);
    EXPECT_EQ(cache.find(0), nullptr);
}

// The index against a plain map, through growth and removals that leave holes
// inside probe runs: numbers that are many multiples of a power of two apart
// land in the same runs.
TEST(PageCache, IndexFindsExactlyTheCachedNumbersThroughAddsRemovesAndRenumbers) {
    PageCache cache(std::uint64_t{1} << 40);
    std::map<PageNo, Page*> model;
    std::mt19937_64 rng(99);
    // Mixes small positive and negative numbers with base * 4096 plus 0..3, so many numbers differ
    // only above their low twelve bits.
    auto number = [&] {
        const PageNo base = static_cast<PageNo>(rng() % 64);
        switch (rng() % 3) {
            case 0:
                return base;
            case 1:
                return -base - 1;
            default:
                return base * 4096 + static_cast<PageNo>(rng() % 4);
        }
    };
    for (int step = 0; step < 20000; ++step) {
        const PageNo n = number();
        const auto it = model.find(n);
        switch (rng() % 3) {
            case 0:
                // Added pages are dirty half the time, so pages on both lists are involved.
                if (it == model.end()) model[n] = cache.add(make(n, rng() % 2 == 0));
                break;
            case 1:
                if (it != model.end()) {
                    EXPECT_EQ(cache.remove(n).get(), it->second);
                    model.erase(it);
                }
                break;
            default: {
                const PageNo to = number();
                if (it != model.end() && model.count(to) == 0) {
                    cache.renumber(it->second, to);
                    model[to] = it->second;
                    model.erase(n);
                }
            }
        }
        // Every 97 steps, a sweep of numbers must find exactly the pages the model holds and null
        // everywhere else. The sweep goes one by one from -70 to 69, then by steps of 4093.
        if (step % 97 == 0) {
            for (PageNo m = -70; m < 64 * 4096 + 4; m += (m < 70 ? 1 : 4093)) {
                const auto found = model.find(m);
                ASSERT_EQ(cache.find(m), found == model.end() ? nullptr : found->second) << m;
            }
        }
    }
    EXPECT_EQ(cache.size(), model.size());
}

TEST(PageCache, DirtyPagesAreWeighedAndListedLeastRecentlyUsedFirst) {
    PageCache cache(kFifty, 3000);
    cache.begin_operation();
    for (PageNo n = 0; n < 4; ++n)
        cache.add(weighing(n, true));
    EXPECT_EQ(cache.dirty_bytes(), 4000u);
    EXPECT_TRUE(cache.over_dirty_budget());
    // offer_dirty meets 0 at the front, used since it was listed, and requeues it behind 3. It
    // then offers 1, 2 and 3, and reaches 0 again, now listed at its last use.
    cache.find(0);  // 0 becomes the most recently used
    cache.begin_operation();
    std::vector<PageNo> order;
    cache.offer_dirty([&](Page* p) {
        order.push_back(p->number);
        return true;
    });
    EXPECT_EQ(order, (std::vector<PageNo>{1, 2, 3, 0}));
    // A page of the current operation is not offered.
    cache.find(2);
    // 2 was used since it was listed, so it is requeued. When it is met again at the end,
    // in_operation ends the walk before f sees it.
    order.clear();
    cache.offer_dirty([&](Page* p) {
        order.push_back(p->number);
        return true;
    });
    EXPECT_EQ(order, (std::vector<PageNo>{1, 3, 0}));
    // A dirty page that grows is weighed again when marked.
    Page* p = cache.find(2);
    p->estimate = 2500;
    // Already dirty, so it is reweighed from 1000 to 2500: 4000 + 1500 = 5500. mark_clean then
    // moves those 2500 to the clean weight.
    cache.mark_dirty(p);
    EXPECT_EQ(cache.dirty_bytes(), 5500u);
    cache.mark_clean(p);
    EXPECT_EQ(cache.dirty_bytes(), 3000u);
    EXPECT_EQ(cache.clean_bytes(), 2500u);
    EXPECT_FALSE(cache.over_dirty_budget());
    EXPECT_NE(cache.remove(1), nullptr);
    EXPECT_EQ(cache.dirty_bytes(), 2000u);
}

}  // namespace
}  // namespace fb::tps
