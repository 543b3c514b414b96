// The page's clock: milliseconds since the page started, or the test hook's virtual clock.
#include <emscripten/emscripten.h>

#include "platform/clock.h"
#include "platform/web/web_services.h"

namespace zorvik {

namespace platform::web {

namespace {

bool virtualOn = false;
uint32_t virtualNow = 0;

// The page's clock. A pass that is ahead of its ticks returns to the browser instead of
// sleeping: the next animation frame is the end of the wait.
class WebClock : public Clock {
public:
    uint32_t nowMs() override {
        if (virtualOn) return virtualNow;
        return uint32_t(uint64_t(emscripten_get_now()));
    }
    void sleepMs(uint32_t) override {}
};

}  // namespace

Clock* createClock(bool virtualTime, uint32_t start) {
    virtualOn = virtualTime;
    virtualNow = start;
    return new WebClock();
}

void setTestTime(uint32_t ms) { virtualNow = ms; }
uint32_t testTime() { return virtualNow; }

}  // namespace platform::web

}  // namespace zorvik
