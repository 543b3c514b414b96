#pragma once
// Screenshots in the desktop's picture folder: $XDG_PICTURES_DIR/Zorvik/, else the folder
// that user-dirs.dirs names, else ~/Pictures/Zorvik/.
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

}  // namespace platform::posix

}  // namespace zorvik
