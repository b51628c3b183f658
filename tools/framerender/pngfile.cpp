/*
 * Packs a frame's RGBA pixels into RGB and hands them to libpng's simplified write API, which
 * opens and encodes the file in one call.
 */
#include "pngfile.h"

#include <png.h>

#include <cstring>
#include <vector>

bool writePng(const std::string& path, const ShowFrame& frame, std::string& error) {
    const size_t pixels = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    // Checked before the copy below, which relies on four bytes per pixel: 1280x720 needs exactly
    // 3686400.
    if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() != pixels * 4) {
        error = "no picture to write";
        return false;
    }
    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) std::memcpy(&rgb[i * 3], &frame.rgba[i * 4], 3);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng the rows are packed, width * 3 bytes each.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}
