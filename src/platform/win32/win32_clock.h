#pragma once
#include "platform/clock.h"

namespace zorvik {

namespace platform::win32 {

// The multimedia timer: timeGetTime for the time, Sleep for waiting, and a 1 ms timer
// period on request so that a Sleep of a few milliseconds is not rounded up to 15.
class Win32Clock : public Clock {
public:
    ~Win32Clock() override;
    uint32_t nowMs() override;
    void sleepMs(uint32_t ms) override;
    void requestFinePeriod() override;

private:
    unsigned period = 0;  // the period asked for, 0 when none
};

}  // namespace platform::win32

}  // namespace zorvik
