// The one PNG encoder of the program, over a portable single-header writer.
#include "platform/png_encoder.h"

#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace zorvik {

namespace platform {

namespace {

void collect(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

std::string encodePng(const uint32_t* pixels, int width, int height) {
    std::string out;
    if (!pixels || width <= 0 || height <= 0) return out;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        rgba[i * 4 + 0] = uint8_t(pixels[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(pixels[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(pixels[i]);
        rgba[i * 4 + 3] = 255;  // the picture on screen is opaque
    }
    if (!stbi_write_png_to_func(collect, &out, width, height, 4, rgba.data(), width * 4))
        out.clear();
    return out;
}

}  // namespace platform

}  // namespace zorvik
