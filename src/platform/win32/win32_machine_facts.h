#pragma once
// The machine facts on Windows.
#include "platform/system.h"

namespace zorvik {

namespace platform::win32 {

class Win32System : public System {
public:
    OsVersion version() override;
    uint32_t processorType() override;
    std::string executablePath() override;
    bool newGuid(std::array<uint8_t, 16>& out) override;
    uint32_t seconds() override;
};

}  // namespace platform::win32

}  // namespace zorvik
