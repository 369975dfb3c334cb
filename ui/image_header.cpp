#include "ui/image_header.h"

#include <array>
#include <climits>
#include <cstdint>

namespace fb::ui {
namespace {

// Bounds-checked reads of little- and big-endian numbers: a read past the end
// fails (and so does every read after it), so each format reads first and
// checks `ok()` once.
class Bytes {
  public:
    explicit Bytes(std::string_view b) : b_(b) {}

    std::size_t size() const { return b_.size(); }
    bool ok() const { return ok_; }
    bool has(std::uint64_t at, std::uint64_t count) const {
        return at <= b_.size() && count <= b_.size() - at;
    }
    bool starts(std::uint64_t at, std::string_view text) const {
        return has(at, text.size()) && b_.substr(at, text.size()) == text;
    }
    std::string_view sub(std::uint64_t at, std::uint64_t count) {
        if (!take(at, count)) return {};
        return b_.substr(at, count);
    }
    std::uint32_t u8(std::uint64_t at) { return take(at, 1) ? byte(at) : 0; }
    std::uint32_t le16(std::uint64_t at) { return take(at, 2) ? byte(at) | byte(at + 1) << 8 : 0; }
    std::uint32_t be16(std::uint64_t at) { return take(at, 2) ? byte(at) << 8 | byte(at + 1) : 0; }
    std::uint32_t le32(std::uint64_t at) {
        return take(at, 4) ? byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24
                           : 0;
    }
    std::uint32_t be32(std::uint64_t at) {
        return take(at, 4) ? byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3)
                           : 0;
    }

  private:
    bool take(std::uint64_t at, std::uint64_t count) {
        if (!has(at, count)) ok_ = false;
        return ok_;
    }
    std::uint32_t byte(std::uint64_t at) const {
        return static_cast<unsigned char>(b_[static_cast<std::size_t>(at)]);
    }

    std::string_view b_;
    bool ok_ = true;
};

std::optional<ImageHeader> sized(ImageFormat format, std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return std::nullopt;
    return ImageHeader{format, static_cast<int>(width), static_cast<int>(height)};
}

constexpr std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

std::uint32_t crc32(std::string_view bytes) {
    static constexpr std::array<std::uint32_t, 256> table = crc_table();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// Signature, then the IHDR chunk: length 13, type, width, height, bit depth,
// colour type, compression, filter, interlace, checksum over type and data.
std::optional<ImageHeader> png(Bytes& b) {
    const std::uint32_t length = b.be32(8);
    const std::string_view checked = b.sub(12, 17);
    const std::uint32_t width = b.be32(16), height = b.be32(20);
    const std::uint32_t depth = b.u8(24), colour = b.u8(25);
    const std::uint32_t compression = b.u8(26), filter = b.u8(27), interlace = b.u8(28);
    const std::uint32_t crc = b.be32(29);
    if (!b.ok() || length != 13 || checked.substr(0, 4) != "IHDR" || crc32(checked) != crc)
        return std::nullopt;
    if (compression != 0 || filter != 0 || interlace > 1) return std::nullopt;
    bool depth_ok = false;
    switch (colour) {
        case 0:
            depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            break;
        case 3:
            depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8;
            break;
        case 2:
        case 4:
        case 6:
            depth_ok = depth == 8 || depth == 16;
            break;
        default:
            break;
    }
    if (!depth_ok) return std::nullopt;
    return sized(ImageFormat::Png, width, height);
}

// The logical screen, then blocks up to the first image descriptor: a file
// that ends (or holds only extensions) before an image is not a picture.
std::optional<ImageHeader> gif(Bytes& b) {
    const std::uint32_t width = b.le16(6), height = b.le16(8), flags = b.u8(10);
    if (!b.ok()) return std::nullopt;
    std::uint64_t at = 13;
    if (flags & 0x80) at += 3u << ((flags & 7) + 1);
    for (;;) {
        const std::uint32_t block = b.u8(at);
        if (!b.ok()) return std::nullopt;
        if (block == 0x2C) {  // image descriptor: position, size, flags
            if (!b.has(at, 10)) return std::nullopt;
            return sized(ImageFormat::Gif, width, height);
        }
        if (block != 0x21) return std::nullopt;  // the trailer or anything else
        at += 2;                                 // introducer and label
        for (;;) {                               // data sub-blocks up to an empty one
            const std::uint32_t n = b.u8(at);
            if (!b.ok()) return std::nullopt;
            at += 1 + n;
            if (n == 0) break;
        }
    }
}

// Markers up to the first frame header (SOF0 to SOF15 but DHT, JPG and DAC):
// precision, height, width, components. A scan or the end before a frame is
// not a picture.
std::optional<ImageHeader> jpeg(Bytes& b) {
    std::uint64_t at = 2;
    for (;;) {
        if (b.u8(at) != 0xFF || !b.ok()) return std::nullopt;
        while (b.u8(at + 1) == 0xFF && b.ok())
            ++at;  // fill bytes
        const std::uint32_t marker = b.u8(at + 1);
        if (!b.ok()) return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return std::nullopt;
        const std::uint32_t length = b.be16(at + 2);
        if (!b.ok() || length < 2 || !b.has(at + 2, length)) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const std::uint32_t height = b.be16(at + 5), width = b.be16(at + 7);
            const std::uint32_t components = b.u8(at + 9);
            if (!b.ok() || components == 0 || length != 8 + 3 * components) return std::nullopt;
            return sized(ImageFormat::Jpeg, width, height);
        }
        at += 2 + length;
    }
}

// The directory, then the first image: a PNG of its own (its size is the
// PNG's) or a bitmap header of 40 bytes, inside the file.
std::optional<ImageHeader> ico(Bytes& b) {
    const std::uint32_t count = b.le16(4);
    const std::uint32_t w = b.u8(6), h = b.u8(7);
    const std::uint32_t planes = b.le16(10);
    const std::uint32_t size = b.le32(14), offset = b.le32(18);
    if (!b.ok() || count == 0 || planes > 1 || size == 0) return std::nullopt;
    const std::uint64_t directory = 6 + 16ull * count;
    if (offset < directory || !b.has(offset, size)) return std::nullopt;
    Bytes image(b.sub(offset, size));
    if (image.starts(0, kPngSignature)) {
        auto inner = png(image);
        if (!inner) return std::nullopt;
        return sized(ImageFormat::Ico, inner->width, inner->height);
    }
    if (image.le32(0) != 40 || !image.ok()) return std::nullopt;
    return sized(ImageFormat::Ico, w == 0 ? 256 : w, h == 0 ? 256 : h);
}

// Byte order, 42, the first directory's offset; in the directory the image
// width (256) and length (257), each a SHORT or a LONG.
std::optional<ImageHeader> tiff(Bytes& b, bool little) {
    auto u16 = [&](std::uint64_t at) { return little ? b.le16(at) : b.be16(at); };
    auto u32 = [&](std::uint64_t at) { return little ? b.le32(at) : b.be32(at); };
    const std::uint64_t directory = u32(4);
    const std::uint32_t entries = u16(directory);
    if (!b.ok() || directory < 8 || entries == 0 || !b.has(directory + 2, 12ull * entries))
        return std::nullopt;
    std::int64_t width = 0, height = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t e = directory + 2 + 12ull * i;
        const std::uint32_t tag = u16(e), type = u16(e + 2), count = u32(e + 4);
        if ((tag != 256 && tag != 257) || count != 1) continue;
        std::int64_t value = 0;
        if (type == 3)
            value = u16(e + 8);
        else if (type == 4)
            value = u32(e + 8);
        else
            return std::nullopt;
        (tag == 256 ? width : height) = value;
    }
    if (!b.ok()) return std::nullopt;
    return sized(ImageFormat::Tiff, width, height);
}

// The file header (its pixel offset), then a core (12 bytes) or an info
// header (40 to 124 bytes): width, height (negative: rows top-down), one
// plane, a known bit count and compression. Uncompressed rows must fit
// between the pixel offset and the end of the file.
std::optional<ImageHeader> bmp(Bytes& b) {
    const std::uint64_t pixels = b.le32(10);
    const std::uint32_t header = b.le32(14);
    std::int64_t width = 0, height = 0;
    std::uint32_t planes = 0, bits = 0, compression = 0;
    if (header == 12) {
        width = b.le16(18);
        height = b.le16(20);
        planes = b.le16(22);
        bits = b.le16(24);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return std::nullopt;
    } else if (header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
               header == 124) {
        if (!b.has(14, header)) return std::nullopt;
        width = static_cast<std::int32_t>(b.le32(18));
        height = static_cast<std::int32_t>(b.le32(22));
        planes = b.le16(26);
        bits = b.le16(28);
        compression = b.le32(30);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!b.ok() || planes != 1 || pixels < 14 + header || pixels >= b.size()) return std::nullopt;
    if (height < 0) height = -height;
    if (width <= 0 || width > INT_MAX || height == 0 || height > INT_MAX) return std::nullopt;
    switch (compression) {
        case 0:  // rows as they are, with their masks
        case 3:
        case 6: {
            const std::uint64_t row = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
            if (static_cast<std::uint64_t>(height) > (b.size() - pixels) / row) return std::nullopt;
            break;
        }
        case 1:  // run-length packed: the runs' length is not known up front
        case 2:
            break;
        default:
            return std::nullopt;
    }
    return sized(ImageFormat::Bmp, width, height);
}

}  // namespace

std::optional<ImageHeader> read_image_header(std::string_view bytes) {
    Bytes b(bytes);
    if (b.starts(0, kPngSignature)) return png(b);
    if (b.starts(0, "GIF87a") || b.starts(0, "GIF89a")) return gif(b);
    if (b.starts(0, "\xFF\xD8")) return jpeg(b);
    if (b.starts(0, std::string_view("\0\0\1\0", 4))) return ico(b);
    if (b.starts(0, std::string_view("II*\0", 4))) return tiff(b, true);
    if (b.starts(0, std::string_view("MM\0*", 4))) return tiff(b, false);
    if (b.starts(0, "BM")) return bmp(b);
    return std::nullopt;
}

}  // namespace fb::ui
