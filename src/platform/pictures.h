#pragma once
// Pictures the player keeps: screenshots, written where the desktop keeps pictures.
#include <cstdint>
#include <string>

namespace zorvik {

namespace platform {

class Pictures {
public:
    virtual ~Pictures() = default;
    // Writes the picture (0xAARRGGBB, top row first) as a new PNG file named by the date
    // and time. True with the file's path in `where`; false with the reason in `where`.
    virtual bool save(const uint32_t* pixels, int width, int height, std::string& where) = 0;
};

}  // namespace platform

}  // namespace zorvik
