// Small pictures written byte by byte, for tests only: a whole BMP that any
// decoder shows (one colour, 24 bits a pixel, or 1 bit for big ones), and the
// leading bytes of the other formats as far as their headers go.
#pragma once

#include <cstdint>
#include <string>

namespace fb::ui::test_images {

inline void put_le(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void put_be(std::string& s, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// A complete bitmap: file header, 40-byte info header, palette for 1 bit,
// rows bottom-up filled with `fill` (a byte of every pixel row).
inline std::string bmp(int width, int height, int bits = 24, unsigned char fill = 0x80) {
    const std::uint64_t row = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t palette = bits == 1 ? 8 : 0;
    const std::uint64_t pixels = 14 + 40 + palette;
    std::string s = "BM";
    put_le(s, pixels + row * height, 4);
    put_le(s, 0, 4);
    put_le(s, pixels, 4);
    put_le(s, 40, 4);
    put_le(s, static_cast<std::uint32_t>(width), 4);
    put_le(s, static_cast<std::uint32_t>(height), 4);
    put_le(s, 1, 2);
    put_le(s, bits, 2);
    put_le(s, 0, 4);  // no compression
    put_le(s, row * height, 4);
    put_le(s, 2835, 4);
    put_le(s, 2835, 4);
    put_le(s, bits == 1 ? 2 : 0, 4);
    put_le(s, 0, 4);
    if (bits == 1) s += std::string("\x20\x60\xA0\x00\xF0\xE0\xC0\x00", 8);
    s.append(row * height, static_cast<char>(fill));
    return s;
}

// Signature and a correct IHDR chunk (8-bit true colour), then an IEND chunk.
inline std::string png_header(std::uint32_t width, std::uint32_t height) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    std::string chunk = "IHDR";
    put_be(chunk, width, 4);
    put_be(chunk, height, 4);
    chunk += std::string("\x08\x02\x00\x00\x00", 5);
    put_be(s, 13, 4);
    s += chunk;
    put_be(s, crc32(chunk), 4);
    put_be(s, 0, 4);
    s += "IEND";
    put_be(s, crc32("IEND"), 4);
    return s;
}

// Start of image, an application segment, a baseline frame header (three
// components), then the start of a scan.
inline std::string jpeg_header(std::uint16_t width, std::uint16_t height) {
    std::string s("\xFF\xD8", 2);
    s += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    s += std::string("\xFF\xC0\x00\x11\x08", 5);
    put_be(s, height, 2);
    put_be(s, width, 2);
    s += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    s += std::string("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
    return s;
}

// Logical screen without a colour table, then an image descriptor.
inline std::string gif_header(std::uint16_t width, std::uint16_t height) {
    std::string s = "GIF89a";
    put_le(s, width, 2);
    put_le(s, height, 2);
    s += std::string("\x00\x00\x00", 3);
    s += std::string("\x2C\x00\x00\x00\x00", 5);
    put_le(s, width, 2);
    put_le(s, height, 2);
    s += std::string("\x00\x3B", 2);
    return s;
}

// An icon of one bitmap image (0 in the directory means 256).
inline std::string ico(int width, int height) {
    std::string s("\0\0\1\0\1\0", 6);
    s += static_cast<char>(width & 0xFF);
    s += static_cast<char>(height & 0xFF);
    s += std::string("\0\0\1\0\x20\0", 6);
    put_le(s, 40, 4);  // bytes of the image
    put_le(s, 22, 4);  // where it starts
    put_le(s, 40, 4);
    s.append(36, '\0');
    return s;
}

// A directory with the width and the length as SHORTs or LONGs.
inline std::string tiff_header(std::uint32_t width, std::uint32_t height, bool little, bool longs) {
    std::string s = little ? std::string("II*\0", 4) : std::string("MM\0*", 4);
    auto put = [&](std::uint64_t v, int bytes) {
        little ? put_le(s, v, bytes) : put_be(s, v, bytes);
    };
    put(8, 4);
    put(3, 2);
    const std::uint16_t type = longs ? 4 : 3;
    for (std::uint32_t tag : {254u, 256u, 257u}) {
        const std::uint32_t value = tag == 256 ? width : tag == 257 ? height : 0;
        put(tag, 2);
        put(tag == 254 ? 4 : type, 2);
        put(1, 4);
        if (tag != 254 && !longs) {
            put(value, 2);
            put(0, 2);
        } else {
            put(value, 4);
        }
    }
    put(0, 4);
    return s;
}

}  // namespace fb::ui::test_images
