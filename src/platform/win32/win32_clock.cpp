/*
 * Raises the timer resolution on request and keeps the granted period, so that the destructor can
 * end it with the same value.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <mmsystem.h>

namespace zorvik {

namespace platform::win32 {

Win32Clock::~Win32Clock() {
    if (period) timeEndPeriod(period);
}

uint32_t Win32Clock::nowMs() { return timeGetTime(); }

void Win32Clock::sleepMs(uint32_t ms) { Sleep(ms); }

void Win32Clock::requestFinePeriod() {
    if (period) return;
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) return;
    // Never below 1, since 0 in period means none: a minimum of 5 gives 5.
    unsigned want = caps.wPeriodMin > 1 ? caps.wPeriodMin : 1;
    if (timeBeginPeriod(want) == TIMERR_NOERROR) period = want;
}

}  // namespace platform::win32

}  // namespace zorvik
