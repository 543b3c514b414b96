#pragma once
// The headless machine: its facts are fixed so that a run is the same on every machine.
#include <string>

#include "platform/system.h"

namespace zorvik {

namespace platform::headless {

class HeadlessSystem : public System {
public:
    OsVersion version() override { return osVersion; }
    uint32_t processorType() override { return processor; }
    std::string executablePath() override;
    bool newGuid(std::array<uint8_t, 16>& out) override;
    // Moves on one second every `readsPerSecond` reads, so the speed figure ends and is
    // the same in every run.
    uint32_t seconds() override;

    OsVersion osVersion{6, 1, 0};
    uint32_t processor = cpu::Amd64;
    std::string exePath;  // empty: the running program's own file
    bool guidWorks = true;
    uint32_t guidsMade = 0;
    uint32_t readsPerSecond = 1000;
    uint64_t reads = 0;
};

}  // namespace platform::headless

}  // namespace zorvik
