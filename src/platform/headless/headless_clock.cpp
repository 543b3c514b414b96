/*
 * Sleeping returns at once: it records the request and moves virtual time on.
 */
#include "platform/headless/headless_clock.h"

namespace zorvik {

namespace platform::headless {

void HeadlessClock::sleepMs(uint32_t ms) {
    ++sleepCalls;
    sleptMs += ms;
    lastSleepMs = ms;
    now += ms;
}

}  // namespace platform::headless

}  // namespace zorvik
