// JPEG pictures decoded with libjpeg into QImage: the main menu's background
// and the photos kept in the data files. Nothing (a null image) for bytes
// that are not a JPEG or that libjpeg cannot read (a picture cut short inside
// its image data reads, as libjpeg does, with the missing part grey).
#pragma once

#include <QImage>
#include <string_view>

namespace fb::uiqt {

// Whether the bytes start like a JPEG (the start-of-image marker).
bool looks_like_jpeg(std::string_view bytes);

QImage decode_jpeg(std::string_view bytes);

}  // namespace fb::uiqt
