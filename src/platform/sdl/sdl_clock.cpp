#include "platform/sdl/sdl_clock.h"

#include <SDL.h>

namespace zorvik {

namespace platform::sdl {

uint32_t SdlClock::nowMs() { return SDL_GetTicks(); }

void SdlClock::sleepMs(uint32_t ms) {
    uint32_t start = SDL_GetTicks();
    SDL_Delay(ms);
    // SDL's sleep is exact, so the millisecond counter often still reads the deadline
    // itself when it returns; a loop waiting for that deadline would then spin through the
    // rest of the millisecond. Return only once the counter has moved past it.
    while (SDL_GetTicks() - start <= ms) SDL_Delay(1);
}

}  // namespace platform::sdl

}  // namespace zorvik
