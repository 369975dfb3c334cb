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

TEST(PageCache, TrimsPagesUsedOnceButNeverDirtyOnes) {
    PageCache cache;
    cache.begin_operation();
    for (PageNo n = 0; n < 150; ++n)
        cache.add(make(n));
    for (PageNo n = 1000; n < 1010; ++n)
        cache.add(make(n, true));
    cache.trim();
    EXPECT_EQ(cache.size(), 160u) << "pages of the current operation stay";

    cache.begin_operation();
    cache.trim();
    // Pages used once are idle for their whole age: dropped down to 19 clean.
    EXPECT_EQ(cache.clean_count(), 19u);
    EXPECT_EQ(cache.dirty_count(), 10u);
    for (PageNo n = 1000; n < 1010; ++n)
        EXPECT_NE(cache.find(n), nullptr);
    // The most recently used survive.
    EXPECT_NE(cache.find(149), nullptr);
    EXPECT_EQ(cache.find(0), nullptr);
}

TEST(PageCache, KeepsPagesInSteadyUse) {
    PageCache cache;
    cache.begin_operation();
    for (PageNo n = 0; n < 40; ++n)
        cache.add(make(n));
    // Pages 0..9 are used again and again; the others once.
    for (int round = 0; round < 20; ++round) {
        for (PageNo n = 0; n < 10; ++n)
            cache.find(n);
    }
    cache.begin_operation();
    cache.trim();
    for (PageNo n = 0; n < 10; ++n)
        EXPECT_NE(cache.find(n), nullptr) << n;
    EXPECT_LT(cache.clean_count(), 40u);

    // A page marked dirty leaves the trimming order; clean again, it rejoins.
    Page* p = cache.find(3);
    cache.mark_dirty(p);
    EXPECT_EQ(cache.dirty_count(), 1u);
    cache.mark_clean(p);
    EXPECT_EQ(cache.dirty_count(), 0u);
}

TEST(PageCache, DropsTheLeastRecentlyUsedAboveAHundred) {
    PageCache cache;
    cache.begin_operation();
    for (PageNo n = 0; n < 120; ++n)
        cache.add(make(n));
    // Everything used in one sweep, so no page looks idle against its age.
    for (int round = 0; round < 30; ++round) {
        for (PageNo n = 0; n < 120; ++n)
            cache.find(n);
    }
    cache.begin_operation();
    cache.trim();
    EXPECT_EQ(cache.clean_count(), 99u);
    EXPECT_EQ(cache.find(0), nullptr);
    EXPECT_NE(cache.find(119), nullptr);
}

}  // namespace
}  // namespace fb::tps
