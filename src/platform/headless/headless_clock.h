#pragma once
// Virtual time: it moves only when a test advances it or the program sleeps, so every run
// of the main loop is reproducible to the millisecond.
#include <cstdint>

#include "platform/clock.h"

namespace zorvik {

namespace platform::headless {

class HeadlessClock : public Clock {
public:
    uint32_t nowMs() override { return now; }
    void sleepMs(uint32_t ms) override;
    void requestFinePeriod() override { ++finePeriodRequests; }

    void set(uint32_t ms) { now = ms; }
    void advance(uint32_t ms) { now += ms; }  // wraps like the real clock

    uint32_t now = 0;
    uint32_t sleepCalls = 0;
    uint64_t sleptMs = 0;
    uint32_t lastSleepMs = 0;
    uint32_t finePeriodRequests = 0;
};

}  // namespace platform::headless

}  // namespace zorvik
