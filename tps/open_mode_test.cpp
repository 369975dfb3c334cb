// Open modes: what the system open is asked for, and the merge of two modes
// when a table opens a physical file already open.
#include "tps/open_mode.h"

#include <gtest/gtest.h>

namespace fb::tps {
namespace {

using platform::Access;
using platform::Share;

TEST(OpenMode, MergeRules) {
    struct Case {
        std::uint32_t old_mode, new_mode, merged;
    };
    const Case cases[] = {
        {0x42, 0x42, 0x42},  // equal modes stay
        {0x40, 0x42, 0x42},  // different access values become read/write
        {0x42, 0x40, 0x42}, {0x12, 0x10, 0x12},
        {0x22, 0x42, 0x22},                      // a new deny none keeps the old share
        {0x32, 0x40, 0x32}, {0x42, 0x22, 0x22},  // an old deny none takes the new share
        {0x40, 0x10, 0x10}, {0x02, 0x22, 0x22},  // share 0 counts as deny none
        {0x22, 0x02, 0x22}, {0x00, 0x40, 0x40},
        {0x22, 0x12, 0x12},  // any other difference is deny all
        {0x20, 0x30, 0x10}, {0x32, 0x22, 0x12},
        {0x10, 0x22, 0x12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(merge_modes(c.old_mode, c.new_mode), c.merged)
            << std::hex << c.old_mode << " + " << c.new_mode;
    }
}

TEST(OpenMode, SystemOpen) {
    struct Case {
        std::uint32_t mode;
        bool write_only;
        Access access;
        Share share;
    };
    const Case cases[] = {
        {0x00, false, Access::Read, Share::DenyNone},
        {0x40, false, Access::Read, Share::DenyNone},
        {0x42, false, Access::ReadWrite, Share::DenyNone},
        {0x22, false, Access::ReadWrite, Share::DenyWrite},
        {0x32, false, Access::ReadWrite, Share::DenyRead},
        {0x12, false, Access::ReadWrite, Share::DenyAll},
        {0x41, true, Access::ReadWrite, Share::DenyNone},
        {0x01, true, Access::ReadWrite, Share::DenyNone},
        {0x20, false, Access::Read, Share::DenyWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(is_write_only(c.mode), c.write_only);
        EXPECT_EQ(system_access(c.mode), c.access);
        EXPECT_EQ(system_share(c.mode), c.share);
        EXPECT_EQ(mode_share(normalize_mode(c.mode)), mode_share(c.mode));
        EXPECT_NE(mode_share(normalize_mode(c.mode)), 0u);
    }
}

}  // namespace
}  // namespace fb::tps
