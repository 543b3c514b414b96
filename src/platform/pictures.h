#pragma once
// Pictures the player keeps: screenshots, written where the desktop keeps pictures.
#include <cstdint>
#include <ctime>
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

// "zorvik-2026-12-18-194012.png" for that local time.
std::string pictureName(const std::tm& when);

// A picture taken now, ready to write: its PNG bytes (empty when it could not be encoded)
// and its name for the local time.
struct NewPicture {
    std::string png;
    std::string name;
};
NewPicture encodePictureNow(const uint32_t* pixels, int width, int height);

// The `n`th path to try for a new picture named `name` in `folder`, so that none is written
// over an earlier one: the name itself first, then "-2", "-3", ... before ".png".
std::string picturePath(const std::string& folder, char separator, const std::string& name, int n);

}  // namespace platform

}  // namespace zorvik
