#pragma once
// Rasterises one SVG frame to straight (not premultiplied) RGBA at exactly its frame size.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetc {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // R, G, B, A per pixel, row-major
};

// Fails, with a message naming the file, when the file cannot be read, when its width and
// height are not exactly `width` x `height` px, or when its viewBox is not "0 0 W H".
bool rasteriseSvg(const std::filesystem::path& file, int width, int height, RgbaImage& out,
                  std::string* error);

// Undoes cairo's premultiplication of one ARGB32 word into R, G, B, A bytes.
void unpremultiply(uint32_t argb, uint8_t* rgba);

}  // namespace assetc
