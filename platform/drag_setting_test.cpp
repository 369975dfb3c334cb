/*
 * Checks that the system setting, which this platform lacks, reads off and accepts a change
 * without taking it.
 */
#include "platform/drag_setting.h"

#include <gtest/gtest.h>

namespace fb::platform {
namespace {

TEST(DragSetting, SystemSettingReadsOffAndIgnoresChanges) {
    DragSetting& s = system_drag_setting();
    EXPECT_FALSE(s.full_window_drag());
    EXPECT_TRUE(s.set_full_window_drag(true));
    EXPECT_FALSE(s.full_window_drag());
}

}  // namespace
}  // namespace fb::platform
