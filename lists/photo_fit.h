// Where a participant's picture shows in its box: from the picture's natural
// size, both sides shrink by a tenth of their current value, step after step,
// until both fit when the picture is wider or taller than the box; when it is
// smaller both ways, both grow by a tenth a step for as long as the grown size
// still fits. The result is centred in the box (halves rounded down).
//
//   fit_photo(1000, 1000, {194, 40, 309, 279})  ->  {221, 52, 254, 254}
#pragma once

#include "ui/control.h"

namespace fb::lists {

// The size of the participant form's picture box, in window units.
inline constexpr int kPhotoBoxWidth = 309;
inline constexpr int kPhotoBoxHeight = 279;

// The place of a picture of width x height pixels in `box`; the whole box for
// a size that is not above 0.
ui::Rect fit_photo(int width, int height, ui::Rect box);

}  // namespace fb::lists
