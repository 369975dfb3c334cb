/*
 * Checks read_image_header against samples built by the test_images helpers. Valid headers, some
 * patched to add a palette, an extension, fill bytes, top-down rows or a PNG inside an icon, must
 * read to their exact format and size. Headers with one field altered or cut short must read as
 * nothing. Every cut and every single-byte damage within the first 160 bytes must stay inside the
 * buffer and never report a zero size.
 */
#include "ui/image_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/test_images.h"

namespace fb::ui {
namespace {

namespace ti = test_images;

struct Sample {
    const char* name;
    std::string bytes;
    std::optional<ImageHeader> expected;
};

// Overwrites bytes in place from `at`, keeping the length, so a case can break one field of an
// otherwise valid header.
std::string with(std::string s, std::size_t at, std::string_view bytes) {
    s.replace(at, bytes.size(), bytes);
    return s;
}

std::vector<Sample> pictures() {
    std::string top_down = ti::bmp(3, 2);
    // The info header's height field becomes -2; the reader takes its magnitude, so the size stays
    // 3 x 2.
    top_down.replace(22, 4, std::string("\xFE\xFF\xFF\xFF", 4));  // height -2
    std::string palette_gif = ti::gif_header(5, 6);
    // Flags 0x81 announce a global colour table of 3 << (1 + 1) = 12 bytes after the 13-byte
    // screen, hence the 12 bytes inserted at 13.
    palette_gif[10] = static_cast<char>(0x81);  // a colour table of 4 entries before the blocks
    palette_gif.insert(13, std::string(12, '\x11'));
    // An extension block (introducer, label, a 4-byte sub-block, an empty one) that the reader
    // walks from 25 to 33 before it meets the image descriptor.
    palette_gif.insert(25, std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8));  // an extension
    std::string filled_jpeg = ti::jpeg_header(640, 480);
    // Two fill bytes, then a DB marker whose length 3 covers its length field and one byte; the
    // reader skips from 20 to 27, where the original segments now start.
    filled_jpeg.insert(20, std::string("\xFF\xFF\xFF\xDB\x00\x03\x00", 7));  // fill, a table
    std::string png_icon = ti::ico(0, 0);
    // Keeps the 6-byte header and one 16-byte directory entry, so the PNG starts at 22, right
    // after the directory.
    png_icon.resize(22);
    const std::string inner = ti::png_header(300, 200);
    png_icon += inner;
    // Only the low byte of the image size is written; the expected 300 x 200 comes from the PNG,
    // not from the directory's 0, which would mean 256.
    png_icon[14] = static_cast<char>(inner.size());  // the image's bytes: the PNG's
    return {
        {"bmp", ti::bmp(7, 5), ImageHeader{ImageFormat::Bmp, 7, 5}},
        {"bmp 1 bit", ti::bmp(1000, 1000, 1), ImageHeader{ImageFormat::Bmp, 1000, 1000}},
        {"bmp top-down", top_down, ImageHeader{ImageFormat::Bmp, 3, 2}},
        {"png", ti::png_header(1000, 600), ImageHeader{ImageFormat::Png, 1000, 600}},
        {"gif", ti::gif_header(40, 30), ImageHeader{ImageFormat::Gif, 40, 30}},
        {"gif with palette and extension", palette_gif, ImageHeader{ImageFormat::Gif, 5, 6}},
        {"jpeg", ti::jpeg_header(1024, 768), ImageHeader{ImageFormat::Jpeg, 1024, 768}},
        {"jpeg fill bytes and a table first", filled_jpeg,
         ImageHeader{ImageFormat::Jpeg, 640, 480}},
        {"ico", ti::ico(32, 16), ImageHeader{ImageFormat::Ico, 32, 16}},
        {"ico 256", ti::ico(0, 0), ImageHeader{ImageFormat::Ico, 256, 256}},
        {"ico holding a png", png_icon, ImageHeader{ImageFormat::Ico, 300, 200}},
        {"tiff II shorts", ti::tiff_header(90, 70, true, false),
         ImageHeader{ImageFormat::Tiff, 90, 70}},
        {"tiff MM longs", ti::tiff_header(70000, 3, false, true),
         ImageHeader{ImageFormat::Tiff, 70000, 3}},
    };
}

TEST(ImageHeader, ReadsTheFormatAndNaturalSizeOfEachKind) {
    for (const Sample& s : pictures()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(read_image_header(s.bytes), s.expected);
    }
}

TEST(ImageHeader, HeadersThatLieOrEndEarlyAreNotPictures) {
    const std::string png = ti::png_header(10, 10);
    const std::string bmp = ti::bmp(10, 10);
    const std::string jpeg = ti::jpeg_header(10, 10);
    const std::string gif = ti::gif_header(10, 10);
    const std::string ico = ti::ico(16, 16);
    const std::string tiff = ti::tiff_header(10, 10, true, false);
    // Each case breaks one rule the reader checks, such as a height changed to 11 while the PNG
    // checksum stays stale, a chunk length of 12, an offset, count or colour table reaching past
    // the end, two planes, a header or image size of 41 instead of 40, or a directory tag of 261
    // so that the width stays 0.
    const Sample cases[] = {
        {"empty", "", {}},
        {"text", "Это не картинка, а текст", {}},
        {"png checksum", with(png, 20, std::string("\0\0\0\x0B", 4)), {}},
        {"png zero width", ti::png_header(0, 10), {}},
        {"png width beyond 2^31", ti::png_header(0x80000000u, 10), {}},
        {"png chunk not 13", with(png, 8, std::string("\0\0\0\x0C", 4)), {}},
        {"bmp rows past the end", bmp.substr(0, bmp.size() - 1), {}},
        {"bmp pixel offset past the end", with(bmp, 10, std::string("\xFF\xFF\0\0", 4)), {}},
        {"bmp two planes", with(bmp, 26, std::string("\2", 1)), {}},
        {"bmp unknown header size", with(bmp, 14, std::string("\x29", 1)), {}},
        {"bmp width 0", ti::bmp(0, 4), {}},
        {"bmp 65535 x 65535 in a few bytes",
         with(bmp, 18, std::string("\xFF\xFF\0\0\xFF\xFF\0\0", 8)),
         {}},
        {"jpeg scan before a frame", jpeg.substr(0, 20) + jpeg.substr(39), {}},
        {"jpeg segment longer than the file", with(jpeg, 4, "\x7F\xFF"), {}},
        {"jpeg zero height", ti::jpeg_header(10, 0), {}},
        {"jpeg frame length disagrees", with(jpeg, 23, "\x12"), {}},
        {"gif with no image", gif.substr(0, 13) + ";", {}},
        {"gif palette past the end", with(gif, 10, "\x87"), {}},
        {"ico image past the end", with(ico, 14, std::string("\xFF\0\0\0", 4)), {}},
        {"ico image inside the directory", with(ico, 18, std::string("\x10\0\0\0", 4)), {}},
        {"ico no images", with(ico, 4, std::string("\0\0", 2)), {}},
        {"ico image not a bitmap", with(ico, 22, std::string("\x29", 1)), {}},
        {"tiff directory past the end", with(tiff, 4, std::string("\xF0\0\0\0", 4)), {}},
        {"tiff entries past the end", with(tiff, 8, std::string("\x40\0", 2)), {}},
        {"tiff no width", with(tiff, 22, std::string("\x05\x01", 2)), {}},
    };
    for (const Sample& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_image_header(c.bytes), std::nullopt);
    }
}

// Every copy cut within or just after its header (and one byte short of the
// whole), and every header byte set to a few values: the reader stays inside
// the bytes (each copy has a buffer of its own, so the sanitizers see a read
// past it) and never answers with a size of zero; a copy cut inside its
// header is never a picture, a bitmap cut anywhere neither.
TEST(ImageHeader, CutAndDamagedCopiesStayInBounds) {
    // Cuts and damage stop at the first 160 bytes, the region where the samples keep their
    // headers.
    constexpr std::size_t kHeaderBytes = 160;
    for (const Sample& s : pictures()) {
        SCOPED_TRACE(s.name);
        std::vector<std::size_t> lengths;
        for (std::size_t n = 0; n < std::min(s.bytes.size(), kHeaderBytes); ++n)
            lengths.push_back(n);
        // The whole copy less one byte, which lies beyond the 160 when the sample is longer.
        lengths.push_back(s.bytes.size() - 1);
        for (std::size_t n : lengths) {
            // A vector of exactly n bytes, so any read past n leaves this buffer where sanitizers
            // can see it, unlike a view into the longer string.
            const std::vector<char> cut(s.bytes.begin(), s.bytes.begin() + n);
            const auto h = read_image_header(std::string_view(cut.data(), cut.size()));
            // Below 14 bytes no format's header is complete, and a bitmap needs all its rows to
            // fit, so any cut bitmap is rejected.
            if (n < 14 || s.expected->format == ImageFormat::Bmp) {
                EXPECT_EQ(h, std::nullopt) << n;
            } else if (h) {
                EXPECT_EQ(h, s.expected) << n;
            }
        }
        for (std::size_t at = 0; at < std::min(s.bytes.size(), kHeaderBytes); ++at) {
            // Zero, one and the values at both ends of a signed and an unsigned byte.
            for (char v : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
                std::vector<char> damaged(s.bytes.begin(), s.bytes.end());
                damaged[at] = v;
                // Damage may or may not leave a picture; whatever comes back must keep both sizes
                // above 0.
                if (auto h = read_image_header(std::string_view(damaged.data(), damaged.size()))) {
                    EXPECT_GT(h->width, 0);
                    EXPECT_GT(h->height, 0);
                }
            }
        }
    }
}

}  // namespace
}  // namespace fb::ui
