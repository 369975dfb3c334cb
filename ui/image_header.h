// What kind of picture a file's bytes hold and its natural size, read from
// the header alone: BMP, PNG, GIF, JPEG (its first frame marker), ICO (its
// first image) and TIFF (its first directory). Nothing here decodes pixels.
//
// The reader is bounds-checked everywhere and trusts nothing the bytes say:
// a header cut short, a size of zero, a count or an offset that points past
// the end, a PNG header whose checksum does not match, a bitmap whose rows do
// not fit in the file: each is "not a picture" (nothing is returned).
//
//   if (auto h = ui::read_image_header(bytes)) fit(h->width, h->height);
#pragma once

#include <optional>
#include <string_view>

namespace fb::ui {

enum class ImageFormat { Bmp, Png, Gif, Jpeg, Ico, Tiff };

struct ImageHeader {
    ImageFormat format = ImageFormat::Bmp;
    int width = 0, height = 0;  // pixels, both above 0
    friend bool operator==(const ImageHeader&, const ImageHeader&) = default;
};

std::optional<ImageHeader> read_image_header(std::string_view bytes);

}  // namespace fb::ui
