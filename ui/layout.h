// Where a window's controls go, in the window's own units (about a pixel at
// the default font), so that window code names its controls and this helper
// places them. Nothing here knows a renderer; renderers scale the places
// with the window.
//
//   Grid: a column of prompts and a column of fields, a row at a time, with
//         room beside a field for a note, a display or a button, or for a
//         column of them.
//   flow: a row of buttons where only the visible ones take a place, laid
//         again whenever the window shows or hides one of them.
#pragma once

#include <string_view>
#include <vector>

#include "ui/control.h"

namespace fb::ui {

class Window;

namespace layout {

inline constexpr int kMargin = 8;
inline constexpr int kGap = 6;
inline constexpr int kLine = 24;          // one line of an entry, prompt or display
inline constexpr int kButtonHeight = 28;  // a button of a button row
inline constexpr int kButtonWidth = 100;
inline constexpr int kCharWidth = 7;  // an average character of the window's font
inline constexpr int kTabBar = 28;    // a sheet's tab bar above its pages

// The width an entry or display needs for a picture: its characters and a
// little room, at least two characters' worth and at most `most`.
int width_for(std::string_view picture, int most = 420);
// The width a button needs for its caption (at least kButtonWidth).
int button_width(std::string_view caption);

class Grid {
  public:
    // Rows start at (x, y); fields start `prompt_width` to the right of x.
    Grid(int x, int y, int prompt_width);

    struct Row {
        Rect prompt, field;
    };
    // The next row: the prompt and the field of the given size.
    Row row(int field_width, int field_height = kLine);
    // A place of this size to the right of what the current row holds so far.
    Rect beside(int width, int height = kLine);
    // A place of this size under the last place taken in the current row, at
    // its left edge: a column of places within the row (a note and its
    // buttons beside a tall field). The row grows to hold it.
    Rect below(int width, int height = kLine);
    // A place at the prompt column's start spanning `width` (a heading or a
    // wide box), as a row of its own.
    Rect line(int width, int height = kLine);
    // Moves the next row down.
    void skip(int height) { y_ += height; }

    int x() const { return x_; }
    int y() const { return y_; }  // where the next row starts
    // The right edge of everything placed so far.
    int right() const { return right_; }

  private:
    Rect take(int x, int y, int width, int height);

    int x_, y_, prompt_width_;
    int row_y_ = 0, row_right_ = 0, row_height_ = 0;
    int right_ = 0;
    Rect last_;  // the place taken last
};

// Lays the visible buttons out from (x, y) left to right, kGap apart, each as
// wide as its caption needs; hidden ones keep no place. Returns the right
// edge of the last one placed (x when none is visible).
int flow(Window& w, const std::vector<int>& buttons, int x, int y);

}  // namespace layout
}  // namespace fb::ui
