/*
 * Fits a picture's size to its box in tenth steps using doubles, rounds only at the end, then
 * centres the result.
 */
#include "lists/photo_fit.h"

#include <algorithm>
#include <cmath>

namespace fb::lists {

ui::Rect fit_photo(int width, int height, ui::Rect box) {
    if (width <= 0 || height <= 0 || box.w <= 0 || box.h <= 0) return box;
    double w = width, h = height;
    if (w > box.w || h > box.h) {
        while (w > box.w || h > box.h) {
            w -= w / 10;
            h -= h / 10;
        }
    } else if (w < box.w && h < box.h) {
        while (w + w / 10 <= box.w && h + h / 10 <= box.h) {
            w += w / 10;
            h += h / 10;
        }
    }
    // The size is kept at 1 or more, so a thin side never reaches 0.
    const int fw = std::max(1, static_cast<int>(std::lround(w)));
    const int fh = std::max(1, static_cast<int>(std::lround(h)));
    return ui::Rect{box.x + (box.w - fw) / 2, box.y + (box.h - fh) / 2, fw, fh};
}

}  // namespace fb::lists
