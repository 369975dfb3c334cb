// A picture file the person chose for a participant, read for the record's
// blob STR:FOT: its bytes exactly as they are in the file, so the picture
// loads back the same and any copy of the program shows it. A file is taken
// only when its header is one of a picture (ui/image_header.h) and it fits in
// a blob; otherwise the reason, a short Russian text for the form's message
// line (at most 25 characters).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/image_header.h"

namespace fb::lists {

struct PhotoFile {
    std::shared_ptr<const std::string> bytes;  // the whole file; null when refused
    ui::ImageHeader header;
    std::string refusal;  // UTF-8; empty when taken
};

// The most a blob holds, the engine's limit.
std::uint64_t photo_limit();

// Reads `path` (a file name as the system gives it). A file larger than
// `limit` bytes is refused before it is read.
PhotoFile read_photo_file(const std::string& path, std::uint64_t limit = photo_limit());

// The refusals, as the message line shows them.
inline constexpr const char* kNotAPicture = "Это не изображение";
inline constexpr const char* kPictureTooLarge = "Файл слишком большой";
inline constexpr const char* kFileUnreadable = "Файл не читается";

}  // namespace fb::lists
