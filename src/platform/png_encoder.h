#pragma once
// Pictures as PNG files in memory: screenshots and the headless runner's frames.
#include <cstdint>
#include <string>

namespace zorvik {

namespace platform {

// Encodes the picture (0xAARRGGBB, top row first) as an opaque RGBA PNG; empty on failure.
std::string encodePng(const uint32_t* pixels, int width, int height);

}  // namespace platform

}  // namespace zorvik
