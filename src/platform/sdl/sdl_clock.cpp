#include "platform/sdl/sdl_clock.h"

#include <SDL.h>

namespace platform::sdl {

uint32_t SdlClock::nowMs() { return SDL_GetTicks(); }

void SdlClock::sleepMs(uint32_t ms) { SDL_Delay(ms); }

}  // namespace platform::sdl
