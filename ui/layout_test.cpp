#include "ui/layout.h"

#include <gtest/gtest.h>

namespace fb::ui::layout {
namespace {

// A tall field with a display beside it and two buttons in a column under
// the display: the column starts at the display's left edge, each place a
// gap under the last, and the next row starts under the taller of the two.
TEST(LayoutGrid, PlacesBelowMakeAColumnBesideATallField) {
    struct Case {
        const char* what;
        int field_height;
        int next_row_y;  // where the row after starts
    };
    const Case cases[] = {
        {"field taller than the column", 200, 10 + 200 + kGap},
        {"column taller than the field", 40, 10 + 24 + kGap + 26 + kGap + 26 + kGap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid grid(8, 10, 100);
        const Grid::Row row = grid.row(300, c.field_height);
        EXPECT_EQ(row.field, (Rect{108, 10, 300, c.field_height}));
        const Rect display = grid.beside(150, 24);
        EXPECT_EQ(display, (Rect{108 + 300 + kGap, 10, 150, 24}));
        const Rect first = grid.below(120, 26);
        EXPECT_EQ(first, (Rect{display.x, 10 + 24 + kGap, 120, 26}));
        const Rect second = grid.below(160, 26);
        EXPECT_EQ(second, (Rect{display.x, first.y + 26 + kGap, 160, 26}));
        EXPECT_EQ(grid.y(), c.next_row_y);
        EXPECT_EQ(grid.right(), display.x + 160);  // the widest of the column
        // Beside the column, not over it.
        EXPECT_EQ(grid.beside(50).x, display.x + 160 + kGap);
        const Grid::Row after = grid.row(80);
        EXPECT_EQ(after.field.y, c.next_row_y);
    }
}

}  // namespace
}  // namespace fb::ui::layout
