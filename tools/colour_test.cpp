/*
 * Checks that rgb_of swaps the red and blue bytes of a 0x00BBGGRR value: for example, 8421440 is
 * 0x808040 and becomes 0x408080. Also checks that kDefaultColour maps to -1.
 */
#include "tools/colour.h"

#include <gtest/gtest.h>

namespace fb::tools {
namespace {

TEST(Colour, BgrValuesBecomeRgbForTheWindowModel) {
    struct Case {
        Colour bgr;
        std::int32_t rgb;
    } cases[] = {
        {kRed, 0xFF0000},     {kGreen, 0x00FF00}, {kYellow, 0xFFFF00},
        {kDarkRed, 0x800000}, {0x8000, 0x008000}, {8421440, 0x408080},
        {15718853, 0xC5D9EF}, {kBlack, 0},        {kDefaultColour, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rgb_of(c.bgr), c.rgb) << c.bgr;
}

}  // namespace
}  // namespace fb::tools
