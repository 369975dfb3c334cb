/*
 * Decodes JPEG bytes into an RGB888 QImage with libjpeg. libjpeg's fatal-error exit is replaced by
 * a longjmp back into Decoder::run, which then reports failure. decode_jpeg then always destroys
 * the decompressor and returns a null image unless run finished. looks_like_jpeg is the cheap
 * check used both here and by the artwork loader.
 */
#include "ui/qt/jpeg_image.h"

#include <csetjmp>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace fb::uiqt {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr info) {
    // info->err points at errors.base, the first member of ErrorManager, so the cast recovers the
    // struct that holds the jump buffer.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void no_message(j_common_ptr) {}

// Everything that must survive the long jump lives outside the function that sets it.
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    QImage image;

    bool run(std::string_view bytes) {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = on_error;
        errors.base.output_message = no_message;
        // setjmp returns 0 when first called and nonzero when on_error jumps back from anywhere
        // inside libjpeg; that path returns false and leaves cleanup to decode_jpeg.
        if (setjmp(errors.jump)) return false;
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
        // Asking for RGB output makes each row three bytes per pixel, which the component check
        // below relies on.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        // A picture is rejected when it is not 3-component or is empty, or when either side is
        // over 20000 pixels; the limit bounds the QImage allocated next.
        if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0 ||
            info.output_width > 20000 || info.output_height > 20000)
            return false;
        image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                       QImage::Format_RGB888);
        if (image.isNull()) return false;
        while (info.output_scanline < info.output_height) {
            // Format_RGB888 stores pixels in the same R,G,B byte order libjpeg writes, so each
            // scanline is decoded straight into the image row.
            JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        return true;
    }
};

}  // namespace

bool looks_like_jpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

QImage decode_jpeg(std::string_view bytes) {
    if (!looks_like_jpeg(bytes)) return {};
    Decoder d;
    const bool ok = d.run(bytes);
    // This runs after success and failure alike, releasing whatever libjpeg allocated before any
    // error.
    jpeg_destroy_decompress(&d.info);
    // A decode that fails part-way discards the partly filled image.
    return ok ? d.image : QImage();
}

}  // namespace fb::uiqt
