#include "lists/photo_fit.h"

#include <gtest/gtest.h>

namespace fb::lists {
namespace {

constexpr ui::Rect kBox{194, 40, kPhotoBoxWidth, kPhotoBoxHeight};

TEST(PhotoFit, ShrinksOrGrowsByTenthsAndCentres) {
    struct Case {
        const char* what;
        int width, height;
        ui::Rect place;
    };
    const Case cases[] = {
        // 1000 * 0.9^13 = 254.2: a square, centred both ways.
        {"big square", 1000, 1000, {221, 52, 254, 254}},
        // Only wider: 400 * 0.9^3 = 291.6 fits, 100 * 0.9^3 = 72.9.
        {"wider than the box", 400, 100, {202, 143, 292, 73}},
        // Only taller, and thin: 2000 * 0.9^19 = 270.2, the width stays a pixel.
        {"taller and thin", 10, 2000, {348, 44, 1, 270}},
        // 100 * 1.1^11 = 285.3 fits; one more tenth (313.8) would not.
        {"smaller both ways", 100, 50, {206, 108, 285, 143}},
        {"exactly the box", 309, 279, {194, 40, 309, 279}},
        // As wide as the box, lower: neither too big nor smaller both ways.
        {"one side equal", 309, 100, {194, 129, 309, 100}},
        {"one pixel", 1, 1, {210, 41, 277, 277}},
        {"no size", 0, 50, kBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fit_photo(c.width, c.height, kBox), c.place);
    }
}

}  // namespace
}  // namespace fb::lists
