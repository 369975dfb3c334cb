#include "tps/page_cache.h"

#include <gtest/gtest.h>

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
    cache.trim();
    EXPECT_EQ(cache.size(), 160u) << "pages of the current operation stay";

    // Pages 0..9 used again: they become the most recently used.
    for (PageNo n = 0; n < 10; ++n)
        cache.find(n);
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
    cache.mark_dirty(p);
    EXPECT_EQ(cache.dirty_count(), 1u);
    EXPECT_EQ(cache.clean_bytes(), 39u * 1000);
    // Changed while dirty: it weighs its new estimate once clean again.
    p->estimate = 5000;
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
    cache.trim();
    EXPECT_EQ(cache.clean_count(), PageCache::kKeepClean - 1);
    EXPECT_NE(cache.find(29), nullptr);
    EXPECT_EQ(cache.find(0), nullptr);
}

}  // namespace
}  // namespace fb::tps
