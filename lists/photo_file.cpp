/*
 * Reads a chosen picture file whole, or refuses it with one of three messages. It is unreadable
 * when it is not a regular file or cannot be sized, opened or read. It is too large past the
 * limit, and not a picture when no image header is recognised.
 */
#include "lists/photo_file.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "tps/memo_segments.h"

namespace fb::lists {

std::uint64_t photo_limit() {
    return tps::kBlobSizeLimit;
}

PhotoFile read_photo_file(const std::string& path, std::uint64_t limit) {
    PhotoFile out;
    std::error_code ec;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, ec)) {
        out.refusal = kFileUnreadable;
        return out;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        out.refusal = kFileUnreadable;
        return out;
    }
    // A file of exactly `limit` bytes is taken; one byte more is refused before anything is read.
    if (size > limit) {
        out.refusal = kPictureTooLarge;
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.refusal = kFileUnreadable;
        return out;
    }
    auto bytes = std::make_shared<std::string>();
    bytes->reserve(static_cast<std::size_t>(size));
    std::vector<char> chunk(1 << 16);
    // The loop also runs on a short last read, where read fails but gcount is above 0, so a tail
    // under 64 KiB is kept.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        bytes->append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (bytes->size() > limit) {  // it grew since its size was taken
            out.refusal = kPictureTooLarge;
            return out;
        }
    }
    // End of file alone sets eof and fail and ends the loop without a refusal; only bad marks a
    // read error.
    if (in.bad()) {
        out.refusal = kFileUnreadable;
        return out;
    }
    const auto header = ui::read_image_header(*bytes);
    if (!header) {
        out.refusal = kNotAPicture;
        return out;
    }
    out.header = *header;
    out.bytes = std::move(bytes);
    return out;
}

}  // namespace fb::lists
