/*
 * Computes control places in window units. width_for and button_width size entries and buttons
 * from their pictures and captions. Grid hands out places row by row, tracking each row's top,
 * height and right edge and the overall right edge, and flow places a window's visible buttons
 * left to right.
 */
#include "ui/layout.h"

#include <algorithm>

#include "dictionary/picture.h"
#include "ui/text.h"
#include "ui/window.h"

namespace fb::ui::layout {

// An unparsable picture counts as 10 characters, one of no width as 20 and a date as 10; width 8
// gives (8 + 2) * 7 = 70, never below 22.
int width_for(std::string_view picture, int most) {
    int chars = 10;
    if (auto p = dict::Picture::parse(picture)) {
        chars = p->width() > 0 ? p->width() : 20;  // long dates vary
        if (p->kind() == dict::Picture::Kind::Date) chars = 10;
    }
    return std::clamp((chars + 2) * kCharWidth, 2 * kCharWidth + 8, most);
}

int button_width(std::string_view caption) {
    const int chars = static_cast<int>(strip_accelerator(caption).size());
    return std::max(kButtonWidth, (chars + 4) * kCharWidth);
}

Grid::Grid(int x, int y, int prompt_width) : x_(x), y_(y), prompt_width_(prompt_width) {}

// Each place grows the current row's height, measured from row_y_, and both right edges, so the
// callers can step y_ past everything the row holds.
Rect Grid::take(int x, int y, int width, int height) {
    row_height_ = std::max(row_height_, y - row_y_ + height);
    row_right_ = std::max(row_right_, x + width);
    right_ = std::max(right_, row_right_);
    last_ = Rect{x, y, width, height};
    return last_;
}

// With Grid(8, 8, 100), row(70) gives the prompt {8, 8, 94, 24}, the field {108, 8, 70, 24} and
// the next row at 8 + 24 + 6 = 38.
Grid::Row Grid::row(int field_width, int field_height) {
    row_y_ = y_;
    row_right_ = x_;
    row_height_ = 0;
    Row r;
    r.prompt = take(x_, row_y_, prompt_width_ - kGap, kLine);
    r.field = take(x_ + prompt_width_, row_y_, field_width, field_height);
    y_ = row_y_ + row_height_ + kGap;
    return r;
}

Rect Grid::beside(int width, int height) {
    const Rect r = take(row_right_ + kGap, row_y_, width, height);
    y_ = row_y_ + row_height_ + kGap;
    return r;
}

Rect Grid::below(int width, int height) {
    const Rect r = take(last_.x, last_.y + last_.h + kGap, width, height);
    y_ = row_y_ + row_height_ + kGap;
    return r;
}

Rect Grid::line(int width, int height) {
    row_y_ = y_;
    row_right_ = x_;
    row_height_ = 0;
    const Rect r = take(x_, row_y_, width, height);
    y_ = row_y_ + row_height_ + kGap;
    return r;
}

// Ids of 0 and hidden buttons are skipped, so the visible ones close up.
int flow(Window& w, const std::vector<int>& buttons, int x, int y) {
    int right = x;
    for (int id : buttons) {
        if (id == 0 || w.control(id).hidden) continue;
        const int width = button_width(w.control(id).text);
        w.control(id).at = Rect{x, y, width, kButtonHeight};
        right = x + width;
        x = right + kGap;
    }
    return right;
}

}  // namespace fb::ui::layout
