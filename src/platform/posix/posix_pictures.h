#pragma once
// Screenshots in the desktop's picture folder: $XDG_PICTURES_DIR/Zorvik/, else the folder
// that user-dirs.dirs names, else ~/Pictures/Zorvik/.
#include <ctime>
#include <string>

#include "platform/pictures.h"

namespace zorvik {

namespace platform::posix {

class PictureFolder : public Pictures {
public:
    bool save(const uint32_t* pixels, int width, int height, std::string& where) override;
};

// The folder screenshots go to (not created here); empty when no home is known.
std::string pictureFolder();
// "zorvik-2026-12-18-194012.png" for that local time.
std::string pictureName(const std::tm& when);
// Encodes the picture as an opaque RGBA PNG in memory; empty on failure.
std::string encodePng(const uint32_t* pixels, int width, int height);

}  // namespace platform::posix

}  // namespace zorvik
