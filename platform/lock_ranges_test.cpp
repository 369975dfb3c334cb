/*
 * Checks LockRanges against hand-picked edge cases (touching neighbours, zero lengths, exact-match
 * removal) and against a brute-force list driven by random locks and unlocks.
 */
#include "platform/lock_ranges.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace fb::platform {
namespace {

// Ranges touching a held one at either end are free; any shared byte is not.
TEST(LockRanges, NeighboursAreFreeAndAnySharedByteOverlaps) {
    LockRanges held;
    held.add(100, 10);  // bytes 100..109
    held.add(200, 1);
    struct Case {
        std::uint64_t offset, length;
        bool overlaps;
    };
    // Trace: 110 + 90 covers bytes 110 to 199, touching both held ranges without sharing a byte;
    // 110 + 91 reaches byte 200. Zero lengths never overlap.
    const Case cases[] = {
        {90, 10, false}, {110, 5, false}, {90, 11, true},   {109, 1, true},  {100, 10, true},
        {101, 2, true},  {0, 1000, true}, {110, 90, false}, {110, 91, true}, {199, 1, false},
        {201, 1, false}, {200, 1, true},  {150, 0, false},  {100, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(held.overlaps(c.offset, c.length), c.overlaps) << c.offset << "+" << c.length;
    EXPECT_FALSE(held.remove(100, 5));  // only the exact range is given back
    EXPECT_FALSE(held.remove(101, 10));
    EXPECT_TRUE(held.remove(100, 10));
    EXPECT_FALSE(held.overlaps(100, 10));
    EXPECT_FALSE(held.remove(100, 10));
}

// Against a plain list through random locks (only where free, as the files
// lock) and unlocks of exact and near-miss ranges.
TEST(LockRanges, AgreesWithAPlainList) {
    // A fixed seed makes any failing step repeat on every run.
    std::mt19937 rng(7);
    LockRanges held;
    std::vector<LockRange> model;
    auto model_overlaps = [&](std::uint64_t o, std::uint64_t l) {
        for (const LockRange& r : model)
            if (r.overlaps(o, l)) return true;
        return false;
    };
    for (int step = 0; step < 20000; ++step) {
        const std::uint64_t offset = rng() % 2000;
        // Usually 1 to 3 bytes; when the inner draw is divisible by 4, 1 to 60.
        const std::uint64_t length = 1 + rng() % (rng() % 4 == 0 ? 60 : 3);
        ASSERT_EQ(held.overlaps(offset, length), model_overlaps(offset, length)) << step;
        // Two steps in three try to lock, only where the range is free, as the files do; the rest
        // unlock.
        if (rng() % 3 != 0) {
            if (!model_overlaps(offset, length)) {
                held.add(offset, length);
                model.push_back({offset, length});
            }
        } else if (!model.empty()) {
            const LockRange r = model[rng() % model.size()];
            // A quarter of unlocks ask for one byte more than was locked; held ranges never
            // overlap, so no entry has that offset with that length and both sides refuse.
            const bool exact = rng() % 4 != 0;
            const std::uint64_t l = exact ? r.length : r.length + 1;
            bool in_model = false;
            for (auto it = model.begin(); it != model.end(); ++it) {
                if (it->offset == r.offset && it->length == l) {
                    model.erase(it);
                    in_model = true;
                    break;
                }
            }
            ASSERT_EQ(held.remove(r.offset, l), in_model) << step;
        }
    }
    held.clear();
    EXPECT_FALSE(held.overlaps(0, 5000));
}

}  // namespace
}  // namespace fb::platform
