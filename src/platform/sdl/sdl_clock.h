#pragma once
#include "platform/clock.h"

namespace zorvik {

namespace platform::sdl {

// Milliseconds since SDL started; wraps after 49 days like the 32-bit clock it stands for.
class SdlClock : public Clock {
public:
    uint32_t nowMs() override;
    void sleepMs(uint32_t ms) override;
};

}  // namespace platform::sdl

}  // namespace zorvik
