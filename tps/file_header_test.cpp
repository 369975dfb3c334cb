/*
 * Checks the header's byte layout against hand-placed values, the refusal of a wrong magic, where
 * the file ends after its zones, and that same_header agrees with comparing encoded bytes
 * whichever single field changes.
 */
#include "tps/file_header.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace fb::tps {
namespace {

TEST(FileHeader, EncodesEveryFieldAtItsOffset) {
    FileHeader h;
    h.shadow_start = 0x1000;
    h.shadow_end = 0x1200;
    h.last_number = 0x01020304;
    h.change_count = 7;
    h.root_page = 3;
    h.zones.start[1] = 0;
    h.zones.end[1] = 4;
    h.zones.start[59] = 10;
    h.zones.end[59] = 69;
    std::array<std::uint8_t, 512> b{};
    h.encode(b);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[4], 0x00);
    EXPECT_EQ(b[5], 0x02);
    EXPECT_EQ(b[6], 0x00);
    // 0x1000 little-endian puts 00 at 6 and 10 at 7; 0x1200 at 0x0A puts 12 at 0x0B.
    EXPECT_EQ(b[7], 0x10);
    EXPECT_EQ(b[0x0B], 0x12);
    EXPECT_EQ(b[0x0E], 0x74);
    EXPECT_EQ(b[0x0F], 0x4F);
    EXPECT_EQ(b[0x10], 0x70);
    EXPECT_EQ(b[0x11], 0x53);
    // The counter is big-endian, the other integers little-endian.
    EXPECT_EQ(b[0x14], 0x01);
    EXPECT_EQ(b[0x17], 0x04);
    EXPECT_EQ(b[0x18], 7);
    EXPECT_EQ(b[0x1C], 3);
    EXPECT_EQ(b[0x20 + 4 * 59], 10);
    // Zone ends sit at 0x110 + 4k, so end[1] is at 0x114 and end[59] at 0x1FC.
    EXPECT_EQ(b[0x110 + 4 * 1], 4);
    EXPECT_EQ(b[0x110 + 4 * 59], 69);

    FileHeader back;
    ASSERT_TRUE(FileHeader::decode(b, back).ok());
    EXPECT_EQ(back.shadow_start, h.shadow_start);
    EXPECT_EQ(back.shadow_end, h.shadow_end);
    EXPECT_EQ(back.last_number, h.last_number);
    EXPECT_EQ(back.change_count, h.change_count);
    EXPECT_EQ(back.root_page, h.root_page);
    EXPECT_EQ(back.zones.start, h.zones.start);
    EXPECT_EQ(back.zones.end, h.zones.end);
}

TEST(FileHeader, WrongMagicIsNotADataFile) {
    std::array<std::uint8_t, 512> b{};
    FileHeader().encode(b);
    // Changing only the last magic byte, 0x53 to 0x54, is enough for the refusal.
    b[0x11] = 0x54;
    FileHeader h;
    EXPECT_EQ(FileHeader::decode(b, h).code, Error::InvalidDataFile);
}

TEST(FileHeader, FileEndFollowsTheHighestNonEmptyZone) {
    FileHeader h;
    // With no zone in use the file is only the header. The expected ends count 256 bytes a unit
    // after the 512; zone 5, ending at 14, sets the end although zones 6..59 hold the higher
    // number 40, since they are empty.
    EXPECT_EQ(h.file_end(), 512u);
    h.zones.end[1] = 3;
    for (int k = 2; k < kZones; ++k)
        h.zones.start[k] = h.zones.end[k] = 3;
    EXPECT_EQ(h.file_end(), 512u + 3 * 256);
    h.zones.start[5] = 4;
    h.zones.end[5] = 14;
    for (int k = 6; k < kZones; ++k)
        h.zones.start[k] = h.zones.end[k] = 40;  // empty, higher
    EXPECT_EQ(h.file_end(), 512u + 14 * 256);
}

// A refresh keeps its caches only while the header read is the same as the
// one held: a change of any field, the last zone included, must count.
TEST(FileHeader, SameHeaderExactlyWhenTheBytesAreEqual) {
    FileHeader base;
    base.shadow_start = base.shadow_end = 0x40;
    base.last_number = 0x01000005;
    base.change_count = 9;
    base.root_page = 12;
    for (int k = 1; k < kZones; ++k) {
        base.zones.start[k] = static_cast<std::uint32_t>(3 * k);
        base.zones.end[k] = static_cast<std::uint32_t>(3 * k + 1);
    }
    const std::vector<std::function<void(FileHeader&)>> changes = {
        [](FileHeader&) {},
        [](FileHeader& h) { h.shadow_start = 0x80; },
        [](FileHeader& h) { h.shadow_end = 0x80; },
        [](FileHeader& h) { h.last_number = 0x02000005; },
        [](FileHeader& h) { h.change_count = 10; },
        [](FileHeader& h) { h.root_page = 13; },
        [](FileHeader& h) { h.zones.start[1] = 1; },
        [](FileHeader& h) { h.zones.end[30] = 200; },
        [](FileHeader& h) { h.zones.start[59] = 1000; },
        [](FileHeader& h) { h.zones.end[59] = 1000; },
    };
    std::array<std::uint8_t, 512> x{};
    std::array<std::uint8_t, 512> y{};
    base.encode(x);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        FileHeader other = base;
        changes[i](other);
        other.encode(y);
        // Change 0 alters nothing, so both forms agree on equal; each other change alters one
        // field, zone 59 included, and must count whichever header is passed first.
        EXPECT_EQ(same_header(base, other), x == y) << "change " << i;
        EXPECT_EQ(same_header(other, base), i == 0) << "change " << i;
    }
}

}  // namespace
}  // namespace fb::tps
