#pragma once
// Screenshots in <the user's Pictures folder>\Zorvik\.
#include "platform/pictures.h"

namespace zorvik {

namespace platform::win32 {

class Win32Pictures : public Pictures {
public:
    bool save(const uint32_t* pixels, int width, int height, std::string& where) override;
};

}  // namespace platform::win32

}  // namespace zorvik
