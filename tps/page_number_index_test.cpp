// The page-number index against a plain map: random inserts and erases over
// a small number range (long probe runs that wrap around the table, erases
// from the middle of runs) and over numbers far apart, negative ones too.
#include "tps/page_number_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace fb::tps {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

TEST(PageNumberIndex, AgreesWithAMapThroughRandomInsertsAndErases) {
    struct Range {
        PageNo low, high;
    };
    for (const Range r : {Range{0, 300}, Range{-5000000000LL, 5000000000LL}}) {
        SCOPED_TRACE(r.high);
        std::mt19937_64 rng(7);
        std::uniform_int_distribution<PageNo> number(r.low, r.high);
        PageNumberIndex<std::uint32_t, kNone> index;
        std::map<PageNo, std::uint32_t> model;
        for (int step = 0; step < 20000; ++step) {
            const PageNo n = number(rng);
            if (model.count(n) != 0) {
                index.erase(n);
                model.erase(n);
            } else if (rng() % 3 != 0) {
                index.insert(n, static_cast<std::uint32_t>(step));
                model[n] = static_cast<std::uint32_t>(step);
            } else {
                index.erase(n);  // not there: nothing changes
            }
            ASSERT_EQ(index.size(), model.size());
            if (step % 97 == 0) {
                for (const auto& [k, v] : model)
                    ASSERT_EQ(index.find(k), v) << k;
            }
            ASSERT_EQ(index.find(n), model.count(n) ? model[n] : kNone);
        }
        index.clear();
        EXPECT_EQ(index.size(), 0u);
        for (const auto& [k, v] : model)
            EXPECT_EQ(index.find(k), kNone);
    }
}

TEST(PageNumberIndex, PointerValues) {
    Page a, b;
    PageNumberIndex<Page*, nullptr> index;
    EXPECT_EQ(index.find(1), nullptr);
    index.insert(1, &a);
    index.insert(65, &b);
    EXPECT_EQ(index.find(1), &a);
    EXPECT_EQ(index.find(65), &b);
    index.erase(1);
    EXPECT_EQ(index.find(1), nullptr);
    EXPECT_EQ(index.find(65), &b);
}

}  // namespace
}  // namespace fb::tps
