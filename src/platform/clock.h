#pragma once
#include <cstdint>

namespace zorvik {

namespace platform {

// Milliseconds since an arbitrary start, unsigned 32-bit, wrapping; compare differences.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t nowMs() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
    // Ask for the finest sleep granularity the machine offers (may do nothing).
    virtual void requestFinePeriod() {}
};

}  // namespace platform

}  // namespace zorvik
