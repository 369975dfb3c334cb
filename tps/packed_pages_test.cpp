#include "tps/packed_pages.h"

#include <gtest/gtest.h>

#include <vector>

#include "tps/page_cache.h"

namespace fb::tps {
namespace {

using Buf = std::vector<std::uint8_t>;

Buf image_of(std::uint8_t fill, std::size_t size = 256) {
    return Buf(size, fill);
}

TEST(PackedPages, KeepsImagesWithinTheBudgetLeastRecentlyUsedFirstOut) {
    const std::uint64_t one = 256 + PackedPages::kEntryOverhead;
    PackedPages images(3 * one);
    for (PageNo n = 1; n <= 3; ++n)
        images.put(n, image_of(static_cast<std::uint8_t>(n)), 256);
    EXPECT_EQ(images.count(), 3u);
    EXPECT_EQ(images.bytes(), 3 * one);
    ASSERT_NE(images.find(1), nullptr);  // 1 is now the most recently used
    images.put(4, image_of(4), 256);
    EXPECT_EQ(images.find(2), nullptr) << "the least recently used went";
    for (PageNo n : {1, 3, 4}) {
        const PackedImage* got = images.find(n);
        ASSERT_NE(got, nullptr) << n;
        EXPECT_EQ(got->content, image_of(static_cast<std::uint8_t>(n)));
        EXPECT_EQ(got->length, 256u);
    }
    // A new image of a page replaces the old one; a bigger one makes room.
    // Only the content given counts, whatever the page's length.
    images.put(3, image_of(33, 512), 1024);
    EXPECT_EQ(images.find(3)->content, image_of(33, 512));
    EXPECT_EQ(images.find(3)->length, 1024u);
    EXPECT_LE(images.bytes(), 3 * one);
    EXPECT_EQ(images.count(), 2u);

    images.erase(3);
    EXPECT_EQ(images.find(3), nullptr);
    images.put(9, image_of(9, 4 * 256), 4 * 256);  // more than the whole budget: not kept
    EXPECT_EQ(images.find(9), nullptr);
    images.set_budget(0);
    EXPECT_EQ(images.count(), 0u);
    EXPECT_EQ(images.bytes(), 0u);
    images.put(5, image_of(5), 256);
    EXPECT_EQ(images.find(5), nullptr);
}

// The images under the decoded pages go as soon as their page changes, moves
// or the cache is cleared, and stay while a clean page is only dropped.
TEST(PackedPages, PageCacheDropsTheImageOfAPageThatChangesOrMoves) {
    PageCache cache;
    auto page = [](PageNo n) {
        auto p = std::make_unique<Page>();
        p->number = n;
        return p;
    };
    for (PageNo n = 1; n <= 4; ++n) {
        cache.add(page(n));
        cache.images().put(n, image_of(static_cast<std::uint8_t>(n)), 256);
    }
    cache.images().put(7, image_of(7), 256);

    cache.mark_dirty(cache.find(1));
    EXPECT_EQ(cache.images().find(1), nullptr) << "changed";
    cache.renumber(cache.find(2), 7);
    EXPECT_EQ(cache.images().find(2), nullptr) << "moved away";
    EXPECT_EQ(cache.images().find(7), nullptr) << "moved onto";
    cache.remove(3);
    EXPECT_NE(cache.images().find(3), nullptr) << "a clean page only left memory";
    cache.clear();
    EXPECT_EQ(cache.images().count(), 0u);
}

}  // namespace
}  // namespace fb::tps
