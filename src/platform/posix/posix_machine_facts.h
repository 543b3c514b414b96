#pragma once
// The machine facts of a POSIX system.
#include "platform/system.h"

namespace zorvik {

namespace platform {

// uname, /proc/self/exe and getrandom.
class PosixSystem : public System {
public:
    OsVersion version() override;
    uint32_t processorType() override;
    std::string executablePath() override;
    bool newGuid(std::array<uint8_t, 16>& out) override;
    uint32_t seconds() override;
};

}  // namespace platform

}  // namespace zorvik
